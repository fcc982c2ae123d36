#pragma once

#include <string>

#include "grid/grid_types.h"

// Font attributes of a cell; each one is either set or left to the cell's other styles.
class CGXFont {
public:
    CGXFont& SetWeight(int nWeight);
    CGXFont& SetBold(BOOL bBold) { return SetWeight(bBold ? GX_FW_BOLD : GX_FW_NORMAL); }
    CGXFont& SetItalic(BOOL bItalic);
    CGXFont& SetUnderline(BOOL bUnderline);

    BOOL GetIncludeWeight() const { return m_bWeight; }
    BOOL GetIncludeItalic() const { return m_bItalic; }
    BOOL GetIncludeUnderline() const { return m_bUnderline; }
    int GetWeight() const { return m_bWeight ? m_nWeight : GX_FW_NORMAL; }
    BOOL GetBold() const { return GetWeight() >= GX_FW_BOLD; }
    BOOL GetItalic() const { return m_bItalic && m_bItalicValue; }
    BOOL GetUnderline() const { return m_bUnderline && m_bUnderlineValue; }

    // Takes the attributes that font carries, keeping the others.
    void ChangeFont(const CGXFont& font);
    BOOL IsEmpty() const { return !m_bWeight && !m_bItalic && !m_bUnderline; }

    friend bool operator==(const CGXFont&, const CGXFont&) = default;

private:
    bool m_bWeight = false;
    bool m_bItalic = false;
    bool m_bUnderline = false;
    bool m_bItalicValue = false;
    bool m_bUnderlineValue = false;
    int m_nWeight = GX_FW_NORMAL;
};

// The attributes of a cell. A style carries only the attributes that were set on it, so that
// writing it in override mode leaves the cell's other attributes alone.
class CGXStyle {
public:
    CGXStyle& SetValue(const char* pszValue);
    CGXStyle& SetValue(const CString& strValue) { return SetValue(strValue.GetString()); }
    CGXStyle& SetControl(WORD nControl);
    CGXStyle& SetChoiceList(const char* pszChoices);
    CGXStyle& SetFont(const CGXFont& font);
    CGXStyle& SetTextColor(COLORREF color);
    CGXStyle& SetInterior(COLORREF color);

    CGXStyle& SetIncludeValue(BOOL b);
    CGXStyle& SetIncludeControl(BOOL b);
    CGXStyle& SetIncludeChoiceList(BOOL b);
    CGXStyle& SetIncludeFont(BOOL b);
    CGXStyle& SetIncludeTextColor(BOOL b);
    CGXStyle& SetIncludeInterior(BOOL b);

    BOOL GetIncludeValue() const { return m_bValue; }
    BOOL GetIncludeControl() const { return m_bControl; }
    BOOL GetIncludeChoiceList() const { return m_bChoiceList; }
    BOOL GetIncludeFont() const { return !m_font.IsEmpty(); }
    BOOL GetIncludeTextColor() const { return m_bTextColor; }
    BOOL GetIncludeInterior() const { return m_bInterior; }

    const CString& GetValueRef() const { return m_strValue; }
    CString GetValue() const { return m_strValue; }
    // Cells without a control of their own use the grid's default control.
    WORD GetControl() const { return m_bControl ? m_nControl : WORD{0}; }
    const CString& GetChoiceListRef() const { return m_strChoiceList; }
    const CGXFont& GetFontRef() const { return m_font; }
    COLORREF GetTextColor() const { return m_bTextColor ? m_textColor : COLORREF{0}; }
    COLORREF GetInterior() const { return m_bInterior ? m_interior : COLORREF{0x00FFFFFF}; }

    // The entries of the choice list, one per line; a final line feed ends the last entry.
    CStringArray* GetChoices(CStringArray& choices) const;

    void ChangeStyle(const CGXStyle& style, GXModifyType mt);
    // True when the style carries no attribute but (perhaps) the value.
    BOOL HasOnlyValue() const;

    friend bool operator==(const CGXStyle&, const CGXStyle&) = default;

    // A byte string that two styles share exactly when their attributes other than the value
    // are equal; the cell store interns attribute sets by it.
    std::string AttributeKey() const;

private:
    bool m_bValue = false;
    bool m_bControl = false;
    bool m_bChoiceList = false;
    bool m_bTextColor = false;
    bool m_bInterior = false;
    WORD m_nControl = 0;
    COLORREF m_textColor = 0;
    COLORREF m_interior = 0;
    CString m_strValue;
    CString m_strChoiceList;
    CGXFont m_font;
};
