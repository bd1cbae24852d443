/*
 * Builds Qt easing curves from control points or a period, and applies a curve to one slice of a
 * longer progress.
 */
#include "platform/ui/curves.h"

#include <QPointF>

QEasingCurve Curves::cubicBezier(qreal x1, qreal y1, qreal x2, qreal y2)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1.0, 1.0));
    return curve;
}

QEasingCurve Curves::elasticOut(qreal period)
{
    QEasingCurve curve(QEasingCurve::OutElastic);
    curve.setAmplitude(1.0);
    curve.setPeriod(period);
    return curve;
}

qreal Curves::interval(qreal progress, qreal begin, qreal end, const QEasingCurve& curve)
{
    // Both ends are answered before the division, so begin equal to end never divides by zero.
    // From 0.2 to 0.6, a progress of 0.3 enters the curve as 0.25.
    if (progress <= begin)
        return curve.valueForProgress(0.0);
    if (progress >= end)
        return curve.valueForProgress(1.0);
    return curve.valueForProgress((progress - begin) / (end - begin));
}
