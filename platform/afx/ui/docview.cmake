# Document/view, frame, splitter, bars, menus and the tree control.
target_sources(afx PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/control_bar.cpp
    ${CMAKE_CURRENT_LIST_DIR}/doc_manager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/doc_template.cpp
    ${CMAKE_CURRENT_LIST_DIR}/document.cpp
    ${CMAKE_CURRENT_LIST_DIR}/form_view.cpp
    ${CMAKE_CURRENT_LIST_DIR}/frame_wnd.cpp
    ${CMAKE_CURRENT_LIST_DIR}/menu.cpp
    ${CMAKE_CURRENT_LIST_DIR}/recent_file_list.cpp
    ${CMAKE_CURRENT_LIST_DIR}/scroll_view.cpp
    ${CMAKE_CURRENT_LIST_DIR}/splitter_wnd.cpp
    ${CMAKE_CURRENT_LIST_DIR}/status_bar.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tool_bar.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tree_ctrl.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tree_ctrl_widget.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tree_item_model.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tree_item_store.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tree_view.cpp
    ${CMAKE_CURRENT_LIST_DIR}/view.cpp)
