/*
 * Converts the last touch's window location into a given view's coordinates.
 */
#include "platform/ui/UIGestureRecognizer.h"

CGPoint UIGestureRecognizer::locationInView(const UIView* target) const
{
    // A null view asks for window coordinates, the stored form.
    return target ? target->convertPointFromView(m_location, nullptr) : m_location;
}
