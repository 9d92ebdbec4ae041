// zone_builtin.cpp - the zones of the table (zone_builtin.h) as Abseil's
// time zone library reads zones: its zone-info source factory, which
// Abseil defines weakly for a program to replace, answers from the table
// and never reads a file.
#include "zone_builtin.h"

#include <absl/base/config.h>
#include <absl/time/internal/cctz/include/cctz/zone_info_source.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace daycount::hours {

const BuiltInZone* built_in_zone(std::string_view name) {
    const BuiltInZone* end = BUILT_IN_ZONES + BUILT_IN_ZONE_COUNT;
    const BuiltInZone* found = std::lower_bound(BUILT_IN_ZONES, end, name,
                                                [](const BuiltInZone& z, std::string_view n) { return z.name < n; });
    return found != end && found->name == name ? found : nullptr;
}

namespace {

// A zone's bytes read from the start.
class TableSource : public absl::time_internal::cctz::ZoneInfoSource {
public:
    explicit TableSource(const BuiltInZone& zone) : zone_(zone) {}

    std::size_t Read(void* ptr, std::size_t size) override {
        size = std::min(size, zone_.size - at_);
        std::memcpy(ptr, zone_.data + at_, size);
        at_ += size;
        return size;
    }
    int Skip(std::size_t offset) override {
        if (offset > zone_.size - at_) return -1;
        at_ += offset;
        return 0;
    }

private:
    const BuiltInZone& zone_;
    std::size_t at_ = 0;
};

std::unique_ptr<absl::time_internal::cctz::ZoneInfoSource> from_table(
    const std::string& name,
    const std::function<std::unique_ptr<absl::time_internal::cctz::ZoneInfoSource>(const std::string&)>&) {
    const BuiltInZone* zone = built_in_zone(name);
    if (zone == nullptr) return nullptr;
    return std::make_unique<TableSource>(*zone);
}

}  // namespace
}  // namespace daycount::hours

namespace absl {
ABSL_NAMESPACE_BEGIN
namespace time_internal::cctz_extension {
ZoneInfoSourceFactory zone_info_source_factory = daycount::hours::from_table;
}  // namespace time_internal::cctz_extension
ABSL_NAMESPACE_END
}  // namespace absl
