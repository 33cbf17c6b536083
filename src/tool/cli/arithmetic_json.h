// The findings of the statements' arithmetic in `sbrep check --json`; apart
// from arithmetic_report.h, so that only the JSON's writer sees nlohmann/json.
#pragma once

#include <nlohmann/json.hpp>
#include <vector>

#include "cli/arithmetic_report.h"

namespace cli {

// Sets `statement_json["arithmetic"]` to {"form": NAME|null, "findings": [...]}
// when `checked` holds `statement`. Each finding is {"code": CODE, ...} with
// the keys its code has (README, man page): "line", "item", "column"
// ("year_start" | "period_end"), "identity", "held", "computed",
// "difference", "other_line", "other_item"; amounts are strings.
void AddArithmeticJson(nlohmann::ordered_json& statement_json, arithmetic::Statement statement,
                       const std::vector<StatementArithmetic>& checked);

}  // namespace cli
