#pragma once

#include <map>
#include <string>
#include <string_view>

namespace quarrow {

/** Looks up user-visible texts. The English text is the key; a missing translation answers the key itself. */
class Localizer {
public:
    virtual ~Localizer() = default;
    virtual std::string text(std::string_view english) const = 0;
};

/// The base language: every text is its own translation.
class BaseLocalizer final : public Localizer {
public:
    std::string text(std::string_view english) const override;
};

/// A catalogue of English → translated texts.
class CatalogueLocalizer final : public Localizer {
public:
    explicit CatalogueLocalizer(std::map<std::string, std::string, std::less<>> entries);
    std::string text(std::string_view english) const override;

private:
    std::map<std::string, std::string, std::less<>> entries;
};

} // namespace quarrow
