/*
 * Builds sparse cell styles and merges one into another. A setter stores a value and raises its
 * flag; an attribute whose flag is down is left to other styles. ChangeStyle is where two styles
 * meet, and it goes through the same setters, so flags and values move together. Clearing a flag
 * also puts the value back to its default, because equality and AttributeKey look at stored values
 * even when the attribute is unset.
 */
#include "grid/grid_style.h"

CGXFont& CGXFont::SetWeight(int nWeight) {
    m_bWeight = true;
    m_nWeight = nWeight;
    return *this;
}

CGXFont& CGXFont::SetItalic(BOOL bItalic) {
    m_bItalic = true;
    // Any nonzero BOOL becomes true, so fonts set with 1 and with 2 still compare equal.
    m_bItalicValue = bItalic != FALSE;
    return *this;
}

CGXFont& CGXFont::SetUnderline(BOOL bUnderline) {
    m_bUnderline = true;
    m_bUnderlineValue = bUnderline != FALSE;
    return *this;
}

void CGXFont::ChangeFont(const CGXFont& font) {
    if (font.m_bWeight) {
        SetWeight(font.m_nWeight);
    }
    if (font.m_bItalic) {
        SetItalic(font.m_bItalicValue);
    }
    if (font.m_bUnderline) {
        SetUnderline(font.m_bUnderlineValue);
    }
}

CGXStyle& CGXStyle::SetValue(const char* pszValue) {
    m_bValue = true;
    m_strValue = pszValue;
    return *this;
}

CGXStyle& CGXStyle::SetControl(WORD nControl) {
    m_bControl = true;
    m_nControl = nControl;
    return *this;
}

CGXStyle& CGXStyle::SetChoiceList(const char* pszChoices) {
    m_bChoiceList = true;
    m_strChoiceList = pszChoices;
    return *this;
}

CGXStyle& CGXStyle::SetFont(const CGXFont& font) {
    m_font.ChangeFont(font);
    return *this;
}

CGXStyle& CGXStyle::SetTextColor(COLORREF color) {
    m_bTextColor = true;
    m_textColor = color;
    return *this;
}

CGXStyle& CGXStyle::SetInterior(COLORREF color) {
    m_bInterior = true;
    m_interior = color;
    return *this;
}

// TRUE just raises the flag over whatever text is stored, while FALSE also empties the text.
CGXStyle& CGXStyle::SetIncludeValue(BOOL b) {
    m_bValue = b != FALSE;
    if (!m_bValue) {
        m_strValue.Empty();
    }
    return *this;
}

CGXStyle& CGXStyle::SetIncludeControl(BOOL b) {
    m_bControl = b != FALSE;
    if (!m_bControl) {
        m_nControl = 0;
    }
    return *this;
}

CGXStyle& CGXStyle::SetIncludeChoiceList(BOOL b) {
    m_bChoiceList = b != FALSE;
    if (!m_bChoiceList) {
        m_strChoiceList.Empty();
    }
    return *this;
}

// The font has no flag of its own here; it counts as included while one of its attributes is set,
// so TRUE changes nothing.
CGXStyle& CGXStyle::SetIncludeFont(BOOL b) {
    if (!b) {
        m_font = CGXFont();
    }
    return *this;
}

CGXStyle& CGXStyle::SetIncludeTextColor(BOOL b) {
    m_bTextColor = b != FALSE;
    if (!m_bTextColor) {
        m_textColor = 0;
    }
    return *this;
}

CGXStyle& CGXStyle::SetIncludeInterior(BOOL b) {
    m_bInterior = b != FALSE;
    if (!m_bInterior) {
        m_interior = 0;
    }
    return *this;
}

CStringArray* CGXStyle::GetChoices(CStringArray& choices) const {
    choices.RemoveAll();
    const CString& list = m_strChoiceList;
    int start = 0;
    // "a\nb\n" yields a and b, a blank line between two others yields an empty entry, and an empty
    // list yields none.
    while (start < list.GetLength()) {
        int end = list.Find('\n', start);
        if (end < 0) {
            end = list.GetLength();
        }
        choices.Add(list.Mid(start, end - start));
        start = end + 1;
    }
    return &choices;
}

void CGXStyle::ChangeStyle(const CGXStyle& style, GXModifyType mt) {
    if (mt == gxCopy) {
        *this = style;
        return;
    }
    if (mt == gxExclude) {
        // The incoming style's flags decide here, not its values. A font that sets just italic
        // removes the whole stored font, weight included.
        if (style.m_bValue) {
            SetIncludeValue(FALSE);
        }
        if (style.m_bControl) {
            SetIncludeControl(FALSE);
        }
        if (style.m_bChoiceList) {
            SetIncludeChoiceList(FALSE);
        }
        if (!style.m_font.IsEmpty()) {
            SetIncludeFont(FALSE);
        }
        if (style.m_bTextColor) {
            SetIncludeTextColor(FALSE);
        }
        if (style.m_bInterior) {
            SetIncludeInterior(FALSE);
        }
        return;
    }
    const bool over = mt == gxOverride;
    if (style.m_bValue && (over || !m_bValue)) {
        SetValue(style.m_strValue);
    }
    if (style.m_bControl && (over || !m_bControl)) {
        SetControl(style.m_nControl);
    }
    if (style.m_bChoiceList && (over || !m_bChoiceList)) {
        SetChoiceList(style.m_strChoiceList);
    }
    if (over) {
        m_font.ChangeFont(style.m_font);
    } else {
        // The stored font is laid over the new one, so its attributes win: stored weight 700
        // merged with new weight 400 and italic gives 700 and italic.
        CGXFont merged = style.m_font;
        merged.ChangeFont(m_font);
        m_font = merged;
    }
    if (style.m_bTextColor && (over || !m_bTextColor)) {
        SetTextColor(style.m_textColor);
    }
    if (style.m_bInterior && (over || !m_bInterior)) {
        SetInterior(style.m_interior);
    }
}

BOOL CGXStyle::HasOnlyValue() const {
    return !m_bControl && !m_bChoiceList && m_font.IsEmpty() && !m_bTextColor && !m_bInterior;
}

std::string CGXStyle::AttributeKey() const {
    std::string key;
    // Each number takes eight bytes, so the five of them fill 40 bytes and the variable-length
    // choice list can follow last without a separator.
    auto put = [&key](std::uint64_t v) { key.append(reinterpret_cast<const char*>(&v), sizeof v); };
    const CGXFont& f = m_font;
    // Set to off differs from unset: italic on gives 32 + 128 = 160, italic off gives 32, no
    // italic gives 0.
    put((m_bControl ? 1u : 0u) | (m_bChoiceList ? 2u : 0u) | (m_bTextColor ? 4u : 0u) |
        (m_bInterior ? 8u : 0u) | (f.GetIncludeWeight() ? 16u : 0u) |
        (f.GetIncludeItalic() ? 32u : 0u) | (f.GetIncludeUnderline() ? 64u : 0u) |
        (f.GetItalic() ? 128u : 0u) | (f.GetUnderline() ? 256u : 0u));
    put(m_nControl);
    put(f.GetIncludeWeight() ? static_cast<std::uint64_t>(f.GetWeight()) : 0u);
    put(m_textColor);
    put(m_interior);
    key += m_strChoiceList.str();
    return key;
}
