#pragma once

// The requests of one synchronisation cycle, each counted once by the step that made it, with
// the last answer the step acted on: a request renewed after a refused token counts as its
// second answer. Requests of the screens never come here.
class CycleTally {
public:
    // statusCode 0: no answer came; reached: the server began to answer all the same (cut
    // short, too large); usable: the step could use the answer.
    void note(int statusCode, bool reached, bool usable);
    // Rows the cycle had to leave where they were: received rows refused for their id or stamp,
    // and local rows whose push answer gave a stamp that cannot be stored.
    void leaveBehind(int rows) { m_leftBehind += rows; }
    void reset() { *this = CycleTally(); }

    int sent() const { return m_sent; }
    int unanswered() const { return m_unanswered; }
    int refused() const { return m_refused; }
    // Requests the server began to answer.
    int reached() const { return m_reached; }
    int leftBehind() const { return m_leftBehind; }

private:
    int m_sent = 0;
    int m_unanswered = 0;
    int m_refused = 0;
    int m_reached = 0;
    int m_leftBehind = 0;
};
