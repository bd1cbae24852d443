#pragma once

class QWidget;

// A form whose save or next button stands far from the field that stops it: the field is
// scrolled into view in the nearest scrolling area that holds it, and its input takes the
// keyboard, so the user sees at once what to correct.
class FieldReveal {
public:
    static void reveal(QWidget* field, QWidget* input);
};
