# The play screens: home screen and its tiles, the start play and add-time dialogs, the time-up
# alert, pause and resume. Included by this folder's CMakeLists.txt.
target_sources(velmo-app PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/AddTimeDialog.cpp ${CMAKE_CURRENT_LIST_DIR}/AddTimeDialog.h
    ${CMAKE_CURRENT_LIST_DIR}/AttendantLoginDialog.cpp ${CMAKE_CURRENT_LIST_DIR}/AttendantLoginDialog.h
    ${CMAKE_CURRENT_LIST_DIR}/BarrierDialog.cpp ${CMAKE_CURRENT_LIST_DIR}/BarrierDialog.h
    ${CMAKE_CURRENT_LIST_DIR}/ConfirmDialog.cpp ${CMAKE_CURRENT_LIST_DIR}/ConfirmDialog.h
    ${CMAKE_CURRENT_LIST_DIR}/ConsoleTile.cpp ${CMAKE_CURRENT_LIST_DIR}/ConsoleTile.h
    ${CMAKE_CURRENT_LIST_DIR}/CustomerPickers.cpp ${CMAKE_CURRENT_LIST_DIR}/CustomerPickers.h
    ${CMAKE_CURRENT_LIST_DIR}/DeleteWindows.cpp ${CMAKE_CURRENT_LIST_DIR}/DeleteWindows.h
    ${CMAKE_CURRENT_LIST_DIR}/FlowLayout.cpp ${CMAKE_CURRENT_LIST_DIR}/FlowLayout.h
    ${CMAKE_CURRENT_LIST_DIR}/HomeScreen.cpp ${CMAKE_CURRENT_LIST_DIR}/HomeScreen.h
    ${CMAKE_CURRENT_LIST_DIR}/LabelledCheckBox.cpp ${CMAKE_CURRENT_LIST_DIR}/LabelledCheckBox.h
    ${CMAKE_CURRENT_LIST_DIR}/PausedTableModel.cpp ${CMAKE_CURRENT_LIST_DIR}/PausedTableModel.h
    ${CMAKE_CURRENT_LIST_DIR}/PausedTimePage.cpp ${CMAKE_CURRENT_LIST_DIR}/PausedTimePage.h
    ${CMAKE_CURRENT_LIST_DIR}/PlayScreens.cpp ${CMAKE_CURRENT_LIST_DIR}/PlayScreens.h
    ${CMAKE_CURRENT_LIST_DIR}/PlayServices.cpp ${CMAKE_CURRENT_LIST_DIR}/PlayServices.h
    ${CMAKE_CURRENT_LIST_DIR}/StartPlayDialog.cpp ${CMAKE_CURRENT_LIST_DIR}/StartPlayDialog.h
    ${CMAKE_CURRENT_LIST_DIR}/StartPlayRules.cpp ${CMAKE_CURRENT_LIST_DIR}/StartPlayRules.h
    ${CMAKE_CURRENT_LIST_DIR}/TimeField.cpp ${CMAKE_CURRENT_LIST_DIR}/TimeField.h
    ${CMAKE_CURRENT_LIST_DIR}/TimeUpHandler.cpp ${CMAKE_CURRENT_LIST_DIR}/TimeUpHandler.h
    ${CMAKE_CURRENT_LIST_DIR}/UnpauseDialog.cpp ${CMAKE_CURRENT_LIST_DIR}/UnpauseDialog.h)
# Icons of the tiles and dialogs, beside the program's own under the same prefix.
qt_add_resources(velmo-app "play_icons" PREFIX "/icons" BASE ${CMAKE_CURRENT_LIST_DIR}/icons FILES
    ${CMAKE_CURRENT_LIST_DIR}/icons/play-add.svg
    ${CMAKE_CURRENT_LIST_DIR}/icons/play-clock.svg
    ${CMAKE_CURRENT_LIST_DIR}/icons/play-delete.svg
    ${CMAKE_CURRENT_LIST_DIR}/icons/play-local.svg
    ${CMAKE_CURRENT_LIST_DIR}/icons/play-mic.svg
    ${CMAKE_CURRENT_LIST_DIR}/icons/play-online.svg)
