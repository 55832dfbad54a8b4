// The print-type pane's whole description (PrintTypeTables.cpp): where the pane sits, each of its
// controls with its class, records and keys, the controls each job type and document-name mode
// acts on, the fields checked before a popup may change, and what the missing hard disk withdraws.
#pragma once

#include "controls/ControlRecords.h"
#include "panel/BasePrintPanel.h"
#include "toolkit/ToolkitTypes.h"

// The pane's description and its controls, row by row in the pane's order.
extern const PaneDescription printTypePaneDescription;
extern const ControlTable printTypeControlTable;

// The screen controls, each a named record that the rows and the constraint lists refer to.
extern const ControlID versionstringSTextCtrlID;
extern const ControlID printtypeTextCtrlID;
extern const ControlID restoredocunameTextCtrlID;
extern const ControlID printTypeListCtrlID;
extern const ControlID printTypeUserNameCtrlID;
extern const ControlID documentNameListCtrlID;
extern const ControlID documentNameCtrlID;
extern const ControlID printTypePasswordCtrlID;
extern const ControlID restoreButtonCtrlID;
extern const ControlID printTypeGroupBoxID;
extern const ControlID printTypeUserNameTextCtrlID;
extern const ControlID printTypePasswordTextCtrlID;
extern const ControlID documentNameTextCtrlID;
extern const ControlID helpButtonCtrlID;

// --- Job-type popup: "Job Type None", "Job Type Secure", "Job Type Sample" ---------------------

extern const ListPopupIniData printTypeListIniData;

// --- User ID -----------------------------------------------------------------------------------

extern const TextEditIniData printTypeUserNameIniData;
extern const TextEditFilterData printTypeUserNameFilterData;

// --- Document-name popup: "Document Name Type Auto", "Document Name Type Enter Name" ----------

extern const ListPopupIniData documentNameListIniData;

// --- Document name -----------------------------------------------------------------------------

extern const TextEditIniData documentNameIniData;
extern const TextEditFilterData documentNameFilterData;

// --- Password: digits only; its ticket value is scrambled ---------------------------------------

extern const TextEditIniData printTypePasswordIniData;
extern const TextEditFilterData printTypePasswordFilterData;
