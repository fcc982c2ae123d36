#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QTreeView>

#include <string>

#include "afx/ui/tree_item_model.h"

// What the tree widget tells its owner; the owner turns these into the control's notifications.
class CTreeCtrlListener {
public:
    using Node = CTreeItemStore::Node;
    virtual ~CTreeCtrlListener() = default;
    // Returns false to refuse the edit; the editor exists already and shows the label.
    virtual bool OnTreeBeginLabelEdit(Node* item) = 0;
    // text is null after a cancel; returns true when the control is to take text as the label.
    virtual bool OnTreeEndLabelEdit(Node* item, const char* text) = 0;
    // Handles rather than nodes: the old item may have been deleted. action: 0 by program, 1 by
    // mouse, 2 by keyboard.
    virtual void OnTreeSelChanged(HTREEITEM oldItem, HTREEITEM newItem, int action) = 0;
};

// The Qt widget of a tree control. It keeps the one selected item of the control itself (Qt's
// selection only mirrors it), draws the classic lines and buttons, and runs label editing through
// its own delegate so that the listener can refuse or rewrite an edit.
class CTreeCtrlWidget : public QTreeView {
public:
    using Node = CTreeItemStore::Node;

    explicit CTreeCtrlWidget(QWidget* parent = nullptr);
    ~CTreeCtrlWidget() override;

    void SetListener(CTreeCtrlListener* listener) { m_listener = listener; }
    CTreeItemModel& Model() { return *m_model; }

    void SetTreeStyle(bool hasButtons, bool hasLines, bool linesAtRoot, bool editLabels);
    // A widget shown above the items inside the tree's frame, as wide as the items (a filter
    // field); the tree takes it over. Null removes the one there.
    void SetTopWidget(QWidget* widget);
    QWidget* TopWidget() const { return m_top; }

    Node* InsertNode(Node* parent, Node* after, std::string text);
    // Deleting the selected item (or an ancestor of it) moves the selection to the next sibling,
    // else the previous one, else the parent, and tells the listener.
    void DeleteNode(Node* node);
    void DeleteAllNodes();
    Node* Selected() const { return m_selected; }
    // Selects node (null clears the selection); tells the listener when the selection changed.
    void SelectNode(Node* node, int action);
    void ExpandNode(Node* node, bool expand);
    // node's index for the view; children still waiting to be announced above it are announced
    // first, so that the view never gets an index of an item it was not told about.
    QModelIndex ShownIndex(Node* node);

    // Starts editing node's label; returns the editor or null when refused.
    QLineEdit* EditNode(Node* node);
    QLineEdit* Editor() const { return m_editor; }
    Node* EditedNode() const;
    // Ends a running edit as if Escape (cancel) or Enter had been pressed.
    void EndEditNow(bool cancel);

    // The label editor; a control with windows of its own makes it a window, and its text
    // and modified flag then go through that window.
    virtual QLineEdit* NewLabelEditor(QWidget* parent);
    virtual void DeleteLabelEditor(QWidget* editor);
    virtual void SetEditorText(QLineEdit* editor, const std::string& text);
    virtual std::string EditorText(QLineEdit* editor) const;
    virtual bool IsEditorModified(QLineEdit* editor) const;

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void drawBranches(QPainter* painter, const QRect& rect,
                      const QModelIndex& index) const override;
    void updateGeometries() override;
    void resizeEvent(QResizeEvent* event) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles) override;

private:
    void PlaceTopWidget();
    QPointer<QWidget> m_top;

    class LabelDelegate;
    friend class LabelDelegate;

    QWidget* CreateLabelEditor(QWidget* parent, const QModelIndex& index);
    void OnQtSelectionChanged();
    void MirrorSelection();
    void ChangeSelection(HTREEITEM oldItem, Node* node, int action);
    // Sizes the one column to the labels in view, never narrower than the viewport; growOnly
    // keeps a wider column (scrolling must not make it jump).
    void FitColumn(bool growOnly);

    CTreeItemModel* m_model;
    CTreeCtrlListener* m_listener = nullptr;
    Node* m_selected = nullptr;
    std::uintptr_t m_editId = 0; // the item being edited, by handle so that deletion is seen
    QPointer<QLineEdit> m_editor;
    bool m_ending = false;
    bool m_quiet = false;
    bool m_fitting = false;
    // The widest label measured since the column was last fitted from scratch.
    int m_nLabelWidth = 0;
    bool m_hasLines = false;
    bool m_hasButtons = false;
    bool m_editLabels = false;
    std::uintptr_t m_pendingEditId = 0;
};
