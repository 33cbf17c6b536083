// The monthly forms of the enterprise accounting system: the balance sheet
// (会企01表) and the income statement (会企02表), with their line numbers and
// item names as the filing data writes them.
#include "arithmetic/statement_forms.h"

namespace arithmetic {
namespace {

// Lines are looked up by number as text, not by position, so the gaps in the numbering (11 is
// followed by 21) do no harm, but a number must not occur twice: FormLineOf returns the first
// match. Number and name must both agree with the statement, so a changed name here makes
// statements with the old wording unrecognised. A "减：" in a name has no effect on the sums; signs
// come from the identities.
constexpr FormLine kBalanceSheetLines[] = {
    {u"1", u"货币资金"},
    {u"2", u"短期投资"},
    {u"3", u"应收票据"},
    {u"4", u"应收股利"},
    {u"5", u"应收利息"},
    {u"6", u"应收账款"},
    {u"7", u"其他应收款"},
    {u"8", u"预付账款"},
    {u"9", u"应收补贴款"},
    {u"10", u"存货"},
    {u"11", u"待摊费用"},
    {u"21", u"一年内到期的长期债权投资"},
    {u"24", u"其他流动资产"},
    {u"31", u"流动资产合计"},
    {u"32", u"长期股权投资"},
    {u"34", u"长期债权投资"},
    {u"38", u"长期投资合计"},
    {u"39", u"固定资产原价"},
    {u"40", u"减：累计折旧"},
    {u"41", u"固定资产净值"},
    {u"42", u"减：固定资产减值准备"},
    {u"43", u"固定资产净额"},
    {u"44", u"工程物资"},
    {u"45", u"在建工程"},
    {u"46", u"固定资产清理"},
    {u"50", u"固定资产合计"},
    {u"51", u"无形资产"},
    {u"52", u"长期待摊费用"},
    {u"53", u"其他长期资产"},
    {u"60", u"无形资产及其他资产合计"},
    {u"61", u"递延税款借项"},
    {u"67", u"资产总计"},
    {u"68", u"短期借款"},
    {u"69", u"应付票据"},
    {u"70", u"应付账款"},
    {u"71", u"预收账款"},
    {u"72", u"应付工资"},
    {u"73", u"应付福利费"},
    {u"74", u"应付股利"},
    {u"75", u"应交税金"},
    {u"80", u"其他应交款"},
    {u"81", u"其他应付款"},
    {u"82", u"预提费用"},
    {u"83", u"预计负债"},
    {u"86", u"一年内到期的长期负债"},
    {u"90", u"其他流动负债"},
    {u"100", u"流动负债合计"},
    {u"101", u"长期借款"},
    {u"102", u"应付债券"},
    {u"103", u"长期应付款"},
    {u"106", u"专项应付款"},
    {u"108", u"其他长期负债"},
    {u"110", u"长期负债合计"},
    {u"111", u"递延税款贷项"},
    {u"114", u"负债合计"},
    {u"115", u"实收资本(或股本)"},
    {u"116", u"减：已归还投资"},
    {u"117", u"实收资本(或股本)净额"},
    {u"118", u"资本公积"},
    {u"119", u"盈余公积"},
    {u"120", u"其中：法定公益金"},
    {u"121", u"未分配利润"},
    {u"122", u"所有者权益(或股东权益)合计"},
    {u"135", u"负债和所有者权益(或股东权益)总计"},
};

// Line 120 is a part of line 119 ("其中"), not a further term of line 122.
constexpr FormIdentity kBalanceSheetIdentities[] = {
    {IdentityKind::kTotal, u"31", u"1 + 2 + 3 + 4 + 5 + 6 + 7 + 8 + 9 + 10 + 11 + 21 + 24"},
    {IdentityKind::kTotal, u"38", u"32 + 34"},
    {IdentityKind::kTotal, u"41", u"39 - 40"},
    {IdentityKind::kTotal, u"43", u"41 - 42"},
    {IdentityKind::kTotal, u"50", u"43 + 44 + 45 + 46"},
    {IdentityKind::kTotal, u"60", u"51 + 52 + 53"},
    {IdentityKind::kTotal, u"67", u"31 + 38 + 50 + 60 + 61"},
    {IdentityKind::kTotal, u"100",
     u"68 + 69 + 70 + 71 + 72 + 73 + 74 + 75 + 80 + 81 + 82 + 83 + 86 + 90"},
    {IdentityKind::kTotal, u"110", u"101 + 102 + 103 + 106 + 108"},
    {IdentityKind::kTotal, u"114", u"100 + 110 + 111"},
    {IdentityKind::kTotal, u"117", u"115 - 116"},
    {IdentityKind::kTotal, u"122", u"117 + 118 + 119 + 121"},
    {IdentityKind::kTotal, u"135", u"114 + 122"},
    {IdentityKind::kBalance, u"67", u"135"},
};

// The leading ordinals and the 加 or 减 are part of the names that are compared. ItemKey folds the
// fullwidth colon to ':' but leaves '、' as it is, so a statement that writes the ordinals
// differently does not fit.
constexpr FormLine kIncomeStatementLines[] = {
    {u"1", u"一、主营业务收入"},  {u"4", u"减：主营业务成本"},  {u"5", u"主营业务税金及附加"},
    {u"10", u"二、主营业务利润"}, {u"11", u"加：其他业务利润"}, {u"14", u"减：营业费用"},
    {u"15", u"管理费用"},         {u"16", u"财务费用"},         {u"18", u"三、营业利润"},
    {u"19", u"加：投资收益"},     {u"22", u"补贴收入"},         {u"23", u"营业外收入"},
    {u"25", u"减：营业外支出"},   {u"27", u"四、利润总额"},     {u"28", u"减：所得税"},
    {u"30", u"五、净利润"},
};

constexpr FormIdentity kIncomeStatementIdentities[] = {
    {IdentityKind::kTotal, u"10", u"1 - 4 - 5"},
    {IdentityKind::kTotal, u"18", u"10 + 11 - 14 - 15 - 16"},
    {IdentityKind::kTotal, u"27", u"18 + 19 + 22 + 23 - 25"},
    {IdentityKind::kTotal, u"30", u"27 - 28"},
};

}  // namespace

const StatementForm kEnterpriseBalanceSheetForm = {"会企01表", Statement::kBalanceSheet,
                                                   kBalanceSheetLines, kBalanceSheetIdentities};
// This form has no kBalance identity, so a sum that does not hold here is reported as a total
// mismatch.
const StatementForm kEnterpriseIncomeStatementForm = {
    "会企02表", Statement::kIncomeStatement, kIncomeStatementLines, kIncomeStatementIdentities};

}  // namespace arithmetic
