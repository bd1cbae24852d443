#pragma once

#include <QEasingCurve>

// The animation curves the screens use, and the sub-interval of a controller's progress.
class Curves {
public:
    static QEasingCurve cubicBezier(qreal x1, qreal y1, qreal x2, qreal y2);
    static QEasingCurve easeIn() { return cubicBezier(0.42, 0.0, 1.0, 1.0); }
    static QEasingCurve easeOut() { return cubicBezier(0.0, 0.0, 0.58, 1.0); }
    // 2^(-10t) * sin((t - period/4) * 2pi / period) + 1
    static QEasingCurve elasticOut(qreal period = 0.4);

    // The curve applied to the part [begin, end] of a 0..1 progress: 0 before, 1 after.
    static qreal interval(qreal progress, qreal begin, qreal end, const QEasingCurve& curve);
};
