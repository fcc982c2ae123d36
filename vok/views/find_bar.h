#pragma once

#include <QPointer>
#include <vector>

#include "afx/core/afx.h"
#include "vok/model/table_replace.h"
#include "vok/model/table_search.h"

class CVokMainFrame;
class QAction;
class QCheckBox;
class QLineEdit;
class QMainWindow;
class QToolBar;
class QWidget;

// The find bar under the tool bar: a text, match case, whole word, and what to search. Each step
// goes to the next or previous match, wrapping around the table. The matches are counted once and
// kept until the text, the options or the table change; a kept match that no longer holds is
// passed over.
class CVokFindBar {
public:
    explicit CVokFindBar(CVokMainFrame& frame);
    CVokFindBar(const CVokFindBar&) = delete;
    CVokFindBar& operator=(const CVokFindBar&) = delete;

    // Adds the (hidden) bar to the frame's window, on a line of its own below the tool bar.
    void Create(QMainWindow* pMainWindow);
    // Shows the bar with its text selected and the keyboard in it.
    void Open();
    // Hides the bar and gives the keyboard back to where it was when the bar opened.
    void Close();
    BOOL IsOpen() const;

    // Shows the bar with its replace line: the keyboard goes to the find text, or to the
    // replacement when there is a text to find already.
    void OpenReplace();
    BOOL IsReplaceOpen() const;

    // Goes to the next (or previous) match, opening the bar when there is no text yet.
    void FindNext(BOOL bBackwards = FALSE);
    // Replaces in the match gone to last, when it still holds and is a place the replacement
    // changes, and goes on to the next such match (to the first one when none was gone to).
    void Replace();
    // Replaces at every match, as one undo step; a refused replacement changes nothing and
    // lists its places in a message box. The number of places replaced.
    int ReplaceAll();
    // The table changed: the matches are counted again at the next step.
    void Invalidate() { m_bCounted = FALSE; }

    void SetText(const CString& text);
    CString GetText() const;
    void SetReplaceText(const CString& text);
    CString GetReplaceText() const;
    // Whether names are replaced too (values always are).
    void SetReplaceInNames(BOOL bNames);
    BOOL GetReplaceInNames() const;
    void SetOptions(const CVokFindOptions& options);
    CVokFindOptions GetOptions() const;
    // The match gone to last, from 0, and the number of matches; -1 before the first step.
    int GetCurrentIndex() const { return m_nCurrent; }
    int GetMatchCount() const { return static_cast<int>(m_matches.size()); }
    QWidget* GetWidget() const;

private:
    void Count();
    // Of the matches counted, the one at the place of kept; -1 when none is.
    int IndexOf(const CVokFindMatch& kept) const;
    // Goes to the next (previous) match that holds and, with bReplaceable, that the replacement
    // changes; FALSE when there is none.
    BOOL Step(BOOL bBackwards, BOOL bReplaceable, const CString& prefix = CString());
    CVokTableReplace MakeReplace() const;
    // The views follow a replacement that was made, or the user reads why it was refused.
    void ShowReplaced(const CVokTableReplace::Result& result);
    // Whether a kept match still holds: its objects are in the table and its text matches.
    BOOL StillMatches(const CVokFindMatch& match, const CVokTableSearch& search) const;
    void ShowStatus(const CString& text);

    CVokMainFrame& m_frame;
    QToolBar* m_pBar = nullptr;
    QLineEdit* m_pEdit = nullptr;
    QCheckBox* m_pMatchCase = nullptr;
    QCheckBox* m_pWholeWord = nullptr;
    QAction* m_pWhat[4] = {};
    // The replace line, on a line of its own below the find line; shown by OpenReplace.
    QToolBar* m_pReplaceBar = nullptr;
    QLineEdit* m_pReplaceEdit = nullptr;
    QCheckBox* m_pInNames = nullptr;
    QPointer<QWidget> m_pFocusBefore;

    std::vector<CVokFindMatch> m_matches;
    BOOL m_bCounted = FALSE;
    int m_nCurrent = -1;
};
