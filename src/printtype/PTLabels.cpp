#include "printtype/PTLabels.h"

#include "controls/ChoiceValue.h"

// --- Group box ---------------------------------------------------------------------------------

CGroupBoxCtrl::~CGroupBoxCtrl() = default;

// --- Labels ------------------------------------------------------------------------------------

CPTStaticTextEditControl::~CPTStaticTextEditControl() = default;

// --- Version text ------------------------------------------------------------------------------

CPTVerStringSText::~CPTVerStringSText() = default;
