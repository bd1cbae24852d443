#pragma once

#include "services/cycle_tally.h"

#include <QString>

#include <exception>

// What a manual synchronisation cycle got done, and the words the screens show for it.
class CycleOutcome {
public:
    enum class Kind {
        // Every request of the cycle succeeded.
        complete,
        // A cycle was already running, or the server's name did not resolve.
        notRun,
        // Requests went out and not one got an answer.
        unreached,
        // Nothing could be sent: the local user has no validation code.
        noCode,
        // Some requests got no answer or were refused, or some rows were left behind.
        incomplete,
        // The local store refused to write what came (full disk, read-only file).
        storeRefused,
        // Another error ended the cycle.
        interrupted,
    };

    static CycleOutcome of(Kind kind) { return CycleOutcome(kind); }
    // From the requests of a cycle that ran to its end.
    static CycleOutcome ofTally(const CycleTally& tally);
    // From the error that ended a cycle.
    static CycleOutcome ofError(std::exception_ptr error);

    Kind kind() const { return m_kind; }
    bool isComplete() const { return m_kind == Kind::complete; }
    // The cycle reached the server (whether or not all of it succeeded) and raised no error.
    bool reachedServer() const { return m_kind == Kind::complete || m_kind == Kind::incomplete; }
    int unanswered() const { return m_unanswered; }
    int refused() const { return m_refused; }
    int leftBehind() const { return m_leftBehind; }
    std::exception_ptr error() const { return m_error; }

    // The French text the "Synchroniser" buttons show.
    QString message() const;

    static const QString kDoneText;
    static const QString kImpossibleText;

private:
    explicit CycleOutcome(Kind kind) : m_kind(kind) {}

    Kind m_kind;
    int m_unanswered = 0;
    int m_refused = 0;
    int m_leftBehind = 0;
    std::exception_ptr m_error;
    QString m_reason;
};
