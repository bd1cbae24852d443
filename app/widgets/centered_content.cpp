/*
 * Hands the child to the base class with maxWidthCap as cap.
 */
#include "widgets/centered_content.h"

CenteredContent::CenteredContent(QWidget* child, QWidget* parent) : CappedTopCenter(child, maxWidthCap, parent) {}
