// The print-type pane's whole description: the identity of each of its screen controls, the
// records its controls are built from, the controls each job type and document-name mode acts
// on, the fields checked before a popup may change, and what the missing hard disk withdraws.
#pragma once

#include "controls/ControlRecords.h"
#include "toolkit/ToolkitTypes.h"

// --- Screen controls, in the pane's control order ----------------------------------------------

extern const ControlID versionstringSTextCtrlID;     // vsst 123  version text
extern const ControlID printtypeTextCtrlID;          // ptst 220  label of the job-type popup
extern const ControlID restoredocunameTextCtrlID;    // rtst 221  label of the document-name popup
extern const ControlID printTypeListCtrlID;          // ssls 202  job-type popup
extern const ControlID printTypeUserNameCtrlID;      // spui 204  user ID
extern const ControlID documentNameListCtrlID;       // dnls 310  document-name popup
extern const ControlID documentNameCtrlID;           // dnui 210  document name
extern const ControlID printTypePasswordCtrlID;      // sppi 206  password
extern const ControlID restoreButtonCtrlID;          // rsdf 300  restore defaults
extern const ControlID printTypeGroupBoxID;          // sspg 200  group box
extern const ControlID printTypeUserNameTextCtrlID;  // sput 211  label of the user ID
extern const ControlID printTypePasswordTextCtrlID;  // sppt 212  label of the password
extern const ControlID documentNameTextCtrlID;       // dntt 213  label of the document name
extern const ControlID helpButtonCtrlID;             // hpbn 301  help

// --- Job-type popup: "Job Type None", "Job Type Secure", "Job Type Sample" ---------------------

extern const ListPopupIniData printTypeListIniData;
extern const ConstrainInfo* const printTypeConstrainInfoPtr;
extern ControlAccessInfo printTypeListAccessInfo;
// The fields a job-type change must not leave behind with a text they would reject.
extern const ControlID* const printTypeValidateArray[];

// --- User ID -----------------------------------------------------------------------------------

extern const TextEditIniData printTypeUserNameIniData;
extern const TextEditFilterData printTypeUserNameFilterData;
extern ControlAccessInfo printTypeUserNameAccessInfo;

// --- Document-name popup: "Document Name Type Auto", "Document Name Type Enter Name" ----------

extern const ListPopupIniData documentNameListIniData;
extern const ConstrainInfo* const documentNameListConstrainInfoPtr;
extern ControlAccessInfo documentNameListAccessInfo;
extern const ControlID* const documentNameListValidateArray[];

// --- Document name -----------------------------------------------------------------------------

extern const TextEditIniData documentNameIniData;
extern const TextEditFilterData documentNameFilterData;
extern ControlAccessInfo documentNameAccessInfo;

// --- Password: digits only; its ticket value is scrambled ---------------------------------------

extern const TextEditIniData printTypePasswordIniData;
extern const TextEditFilterData printTypePasswordFilterData;
extern ControlAccessInfo printTypePasswordAccessInfo;

// --- The printer's hard disk -------------------------------------------------------------------

// Secure and sample print keep the job on the printer's hard disk; without one they are
// withdrawn.
extern const char kPPDHardDiskKey[];  // "VQHardDisk"
extern const InstallableOptionConstrainInfo* const hardDiskOptionConstrainInfoPtr;
