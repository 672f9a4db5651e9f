/*
 * A plain RGBA value compared member by member, with named constructors for fixed colours and
 * helpers that build a grey or replace only the alpha.
 */
#pragma once

// Components from 0 to 1, as UIColor keeps them.
struct UIColor {
    double red { 0 };
    double green { 0 };
    double blue { 0 };
    double alpha { 1 };
    bool operator==(const UIColor&) const = default;

    static UIColor whiteColor() { return { 1, 1, 1, 1 }; }
    static UIColor blackColor() { return { 0, 0, 0, 1 }; }
    static UIColor clearColor() { return { 0, 0, 0, 0 }; }
    static UIColor darkGrayColor() { return { 1.0 / 3, 1.0 / 3, 1.0 / 3, 1 }; }
    static UIColor grayColor() { return { 0.5, 0.5, 0.5, 1 }; }
    static UIColor lightGrayColor() { return { 2.0 / 3, 2.0 / 3, 2.0 / 3, 1 }; }
    static UIColor redColor() { return { 1, 0, 0, 1 }; }
    static UIColor greenColor() { return { 0, 1, 0, 1 }; }
    static UIColor blueColor() { return { 0, 0, 1, 1 }; }
    static UIColor orangeColor() { return { 1, 0.5, 0, 1 }; }
    // The tint of system buttons and switches.
    static UIColor systemBlueColor() { return { 0, 122.0 / 255, 1, 1 }; }
    static UIColor groupTableViewBackgroundColor() { return { 239.0 / 255, 239.0 / 255, 244.0 / 255, 1 }; }
    // All three channels take the same level: (0.5, 0.5) is mid grey at half opacity.
    static UIColor colorWithWhite(double white, double alpha) { return { white, white, white, alpha }; }
    static UIColor colorWithRGBA(double r, double g, double b, double a) { return { r, g, b, a }; }
    // colorWithRGBA and colorWithRed take the same arguments in the same order and build the same
    // colour.
    static UIColor colorWithRed(double r, double g, double b, double a) { return { r, g, b, a }; }
    // Red, green and blue are kept and only alpha changes, as the highlighted system title colour
    // uses with 0.2.
    UIColor colorWithAlphaComponent(double a) const { return { red, green, blue, a }; }
};
