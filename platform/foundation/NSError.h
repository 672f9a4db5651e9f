#pragma once

#include "platform/runtime/Runtime.h"

#include <memory>
#include <string>

// An error as the platform reports it: a domain, a code within it and a text for people.
class NSError : public NSObject {
public:
    NSError(std::string domain, long code, std::string localizedDescription)
        : m_domain(std::move(domain))
        , m_code(code)
        , m_localizedDescription(std::move(localizedDescription))
    {
    }

    const std::string& domain() const { return m_domain; }
    long code() const { return m_code; }
    const std::string& localizedDescription() const { return m_localizedDescription; }

private:
    std::string m_domain;
    long m_code { 0 };
    std::string m_localizedDescription;
};
