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
    explicit CVokSharedName(const char* text) : m_bits(bits(new Text(CString(text)))) {}
    explicit CVokSharedName(const CString& text) : m_bits(bits(new Text(text))) {}
    explicit CVokSharedName(CString&& text) : m_bits(bits(new Text(std::move(text)))) {}
    // A copy takes the text, not the spare bits.
    CVokSharedName(const CVokSharedName& other) noexcept : m_bits(bits(other.text())) {
        ++text()->refs;
    }
    CVokSharedName& operator=(const CVokSharedName& other) noexcept {
        Text* taken = other.text();
        ++taken->refs;
        release();
        m_bits = bits(taken) | Spare();
        return *this;
    }
    ~CVokSharedName() { release(); }

    const CString& Get() const { return text()->text; }
    void Set(const CString& text) {
        if (text.IsEmpty()) {
            *this = Empty();
            return;
        }
        if (this->text()->refs == 1) {
            this->text()->text = text;
            return;
        }
        // Made before the old one is let go: text may be that very one.
        Text* own = new Text(text);
        release();
        m_bits = bits(own) | Spare();
    }
    // Exchanges this object's text with other (for undo); whoever shared it keeps the old one.
    void Swap(CString& other) {
        if (text()->refs > 1) {
            Text* own = new Text(Get());
            release();
            m_bits = bits(own) | Spare();
        }
        std::swap(text()->text, other);
    }
    bool SharesTextWith(const CVokSharedName& other) const { return text() == other.text(); }
    // How many objects hold this text, this one included.
    std::uint32_t Holders() const { return text()->refs; }

    // Two bits the holder may keep beside the text, so that a property's flags cost it no room
    // of their own. Neither a copy nor a change of text touches them.
    unsigned Spare() const { return static_cast<unsigned>(m_bits & kSpareMask); }
    void SetSpare(unsigned spare) { m_bits = (m_bits & ~kSpareMask) | (spare & kSpareMask); }

    // One empty text for every object that has none yet, so that empty values cost no text each.
    static const CVokSharedName& Empty() {
        // Never freed: objects that outlive the statics may still hold it.
        static const CVokSharedName* empty = new CVokSharedName(CString());
        return *empty;
    }

private:
    friend class CVokSharedTexts;
    struct Text;
    // Another holder of text.
    explicit CVokSharedName(Text* text) noexcept : m_bits(bits(text)) { ++text->refs; }

    struct Text {
        AFX_DECLARE_POOLED(Text)
        explicit Text(const CString& t) : text(t) {}
        explicit Text(CString&& t) : text(std::move(t)) {}
        CString text;
        std::uint32_t refs = 1;
    };
    static_assert(alignof(Text) > 3, "the spare bits lie below the text's address");
    static constexpr std::uintptr_t kSpareMask = 3;
    static std::uintptr_t bits(Text* text) { return reinterpret_cast<std::uintptr_t>(text); }
    Text* text() const { return reinterpret_cast<Text*>(m_bits & ~kSpareMask); }
    void release() noexcept {
        Text* held = text();
        if (--held->refs == 0) {
            delete held;
        }
    }

    std::uintptr_t m_bits;
};

// The texts a table being built shares: a text seen before in the table is given the same counted
// text. Kept in a fixed number of slots, two per text, so that a table of ever new texts costs
// neither growing memory nor long searches; a new text takes one of its two slots only when that
// slot's text has not repeated lately, so that texts that repeat stay while those seen once come
// and go, or pass with a text of their own. A slot keeps its text's hash, so that a miss reads no
// text. Let go once the table is built, or the slots' holds would make the first edit of each of
// their texts copy it.
class CVokSharedTexts {
public:
    // Whether the slots hold their texts. Slots that only borrow them (a whole load) never touch
    // a text they let go, which would cost a cache miss for every text seen once; they are safe
    // only while nothing handed out is freed, which a part by part reader does between parts.
    enum class Slots { hold, borrow };

    explicit CVokSharedTexts(Slots mode = Slots::hold)
        : m_holds(mode == Slots::hold), m_slots(kSlots, Slot{nullptr, 0, 0}) {}
    CVokSharedTexts(const CVokSharedTexts&) = delete;
    CVokSharedTexts& operator=(const CVokSharedTexts&) = delete;
    ~CVokSharedTexts() {
        if (m_holds) {
            for (Slot& slot : m_slots) {
                drop(slot);
            }
        }
    }

    // A copy, not a reference: the next call may give the slot to another text.
    CVokSharedName Share(std::string_view text) {
        if (text.empty()) {
            return CVokSharedName::Empty();
        }
        const std::size_t hash = std::hash<std::string_view>()(text);
        const auto tag = static_cast<std::uint32_t>(hash);
        Slot& first = m_slots[hash & (kSlots - 1)];
        if (first.hash == tag && first.text != nullptr && first.text->text.view() == text) {
            ++first.hits;
            return CVokSharedName(first.text);
        }
        Slot& second = m_slots[(hash >> 17) & (kSlots - 1)];
        if (second.hash == tag && second.text != nullptr && second.text->text.view() == text) {
            ++second.hits;
            return CVokSharedName(second.text);
        }
        Slot& slot = first.hits <= second.hits ? first : second;
        if (slot.hits > 0) {
            // Both hold texts that repeat: aged, and this one is not kept.
            --first.hits;
            --second.hits;
            return CVokSharedName(CString(text));
        }
        CVokSharedName made{CString(text)};
        if (m_holds) {
            drop(slot);
            ++made.text()->refs;
        }
        slot.text = made.text();
        slot.hash = tag;
        slot.hits = 0;
        return made;
    }

private:
    using Text = CVokSharedName::Text;
    struct Slot {
        Text* text;
        std::uint32_t hash;
        std::uint32_t hits;
    };
    static void drop(Slot& slot) {
        if (slot.text != nullptr && --slot.text->refs == 0) {
            delete slot.text;
        }
        slot.text = nullptr;
    }

    static constexpr std::size_t kSlots = std::size_t{1} << 15;
    const bool m_holds;
    std::vector<Slot> m_slots;
};
