#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "afx/core/afx.h"
#include "afx/core/fixed_pool.h"

// A name or value of a model object in 8 bytes: a text that any number of objects can share, since
// the properties of every row carry the names of their header's columns, and values repeat from
// row to row (packages, tolerances, makers). Sharing never shows: giving one object another text
// gives that object a text of its own. Counted without atomics, as the model is used from one
// thread.
class CVokSharedName {
public:
    explicit CVokSharedName(const char* text) : m_pText(new Text(CString(text))) {}
    explicit CVokSharedName(const CString& text) : m_pText(new Text(text)) {}
    explicit CVokSharedName(CString&& text) : m_pText(new Text(std::move(text))) {}
    CVokSharedName(const CVokSharedName& other) noexcept : m_pText(other.m_pText) {
        ++m_pText->refs;
    }
    CVokSharedName& operator=(const CVokSharedName& other) noexcept {
        ++other.m_pText->refs;
        release();
        m_pText = other.m_pText;
        return *this;
    }
    ~CVokSharedName() { release(); }

    const CString& Get() const { return m_pText->text; }
    void Set(const CString& text) {
        if (m_pText->refs == 1) {
            m_pText->text = text;
            return;
        }
        // Made before the old one is let go: text may be that very one.
        Text* own = new Text(text);
        release();
        m_pText = own;
    }
    // Exchanges this object's text with other (for undo); whoever shared it keeps the old one.
    void Swap(CString& other) {
        if (m_pText->refs > 1) {
            Set(CString(Get()));
        }
        std::swap(m_pText->text, other);
    }
    bool SharesTextWith(const CVokSharedName& other) const { return m_pText == other.m_pText; }
    // How many objects hold this text, this one included.
    std::uint32_t Holders() const { return m_pText->refs; }

    // One empty text for every object that has none yet, so that empty values cost no text each.
    static const CVokSharedName& Empty() {
        // Never freed: objects that outlive the statics may still hold it.
        static const CVokSharedName* empty = new CVokSharedName("");
        return *empty;
    }

private:
    struct Text {
        AFX_DECLARE_POOLED(Text)
        explicit Text(const CString& t) : text(t) {}
        explicit Text(CString&& t) : text(std::move(t)) {}
        CString text;
        std::uint32_t refs = 1;
    };
    void release() noexcept {
        if (--m_pText->refs == 0) {
            delete m_pText;
        }
    }

    Text* m_pText;
};

// The texts a table being built shares: a text seen before in the table is given the same counted
// text. Kept in a fixed number of slots, two per text, so that a table of ever new texts costs
// neither growing memory nor long searches; a new text takes one of its two slots only when that
// slot's text has not repeated lately, so that texts that repeat stay while those seen once come
// and go, or pass with a text of their own. A slot keeps its text's hash, so that a miss reads no
// text. Let go once the table is built, or the
// slots' holds would make the first edit of each of their texts copy it.
class CVokSharedTexts {
public:
    CVokSharedTexts() : m_slots(kSlots, Slot{CVokSharedName::Empty(), 0, 0}) {}

    // A copy, not a reference: the next call may give the slot to another text.
    CVokSharedName Share(std::string_view text) {
        if (text.empty()) {
            return CVokSharedName::Empty();
        }
        const std::size_t hash = std::hash<std::string_view>()(text);
        const auto tag = static_cast<std::uint32_t>(hash);
        Slot& first = m_slots[hash & (kSlots - 1)];
        if (first.hash == tag && first.text.Get().view() == text) {
            ++first.hits;
            return first.text;
        }
        Slot& second = m_slots[(hash >> 17) & (kSlots - 1)];
        if (second.hash == tag && second.text.Get().view() == text) {
            ++second.hits;
            return second.text;
        }
        Slot& slot = first.hits <= second.hits ? first : second;
        if (slot.hits > 0) {
            // Both hold texts that repeat: aged, and this one is not kept.
            --first.hits;
            --second.hits;
            return CVokSharedName(CString(text));
        }
        slot.text = CVokSharedName(CString(text));
        slot.hash = tag;
        slot.hits = 0;
        return slot.text;
    }

private:
    struct Slot {
        CVokSharedName text;
        std::uint32_t hash;
        std::uint32_t hits;
    };

    static constexpr std::size_t kSlots = std::size_t{1} << 15;
    std::vector<Slot> m_slots;
};
