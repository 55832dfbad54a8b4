/*
 * Defines the two label classes' destructors, which add no cleanup.
 */
#include "jba/JBALabels.h"

CJBAStaticTextEditControl::~CJBAStaticTextEditControl() = default;

CJBAVerStringSText::~CJBAVerStringSText() = default;
