#pragma once
// Resource ids of uninst: the icon, the confirmation and delete dialogs and their controls.

#define IDI_UNINST 15
#define IDD_UNINST 113
#define IDD_DELETE 122

#define IDC_DELETE_STATUS 1017
#define IDC_CONTINUE 1019
