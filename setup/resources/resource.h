/*
 * Numbers the dialog templates and controls, so that code and resources can refer to the same
 * items.
 */
#pragma once

// Icon group of the window class.
#define IDI_SETUP 15

// Dialog templates.
#define IDD_COPY 111
#define IDD_INSTALL 113
#define IDD_LAUNCH 118
#define IDD_INSTALL_TYPE 119
#define IDD_INSTALL_TYPE3 120
#define IDD_INSTALL_TYPE4 121

// Controls.
#define IDC_INSTALL 3
#define IDC_DEST_EDIT 1001
#define IDC_REQUIRED 1002
#define IDC_BROWSE 1003
#define IDC_STATUS 1004
// The four type choices run without a gap from 1020 to 1023; keep them consecutive for any call
// that takes a range.
#define IDC_TYPE_FULL 1020
#define IDC_TYPE_2 1021
#define IDC_TYPE_3 1022
#define IDC_TYPE_MINI 1023
#define IDC_PROGRESS 1030
#define IDC_PERCENT 1031
#define IDC_PICTURE 1040
#define IDC_START_GAME 1041
#define IDC_DIRECTX 1042
#define IDC_DEMO_MOVIE 1043
#define IDC_UNINSTALL 1044
#define IDC_CREATE_FOLDER 1047
