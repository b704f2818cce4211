/*
 * Compiles index key expressions to a typed syntax tree and evaluates them on records. Tokenize
 * turns the text into tokens ending in a kEnd sentinel. Parser reads them by recursive descent
 * against an ExprSchema and fixes each node's result kind, refusing any mismatch. Eval then walks
 * the tree over a RecordView. KeyBytes turns the resulting Value into the fixed-width bytes an
 * index stores.
 */
#include "tables/key_expr.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "core/date_format.h"
#include "core/number_format.h"
#include "platform/cp852.h"

namespace skelbo2::tables {

using core::Value;
using core::ValueKind;

namespace {

// ASCII letters are shifted by arithmetic; any other byte is looked up in the Polish letter table
// and replaced by its capital. Bytes found in neither are returned unchanged.
char UpperByte(char c) {
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  const platform::PolishLetter* letter = platform::FindPolishLetter(static_cast<unsigned char>(c));
  return letter ? static_cast<char>(letter->capital) : c;
}
char LowerByte(char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
  const platform::PolishLetter* letter = platform::FindPolishLetter(static_cast<unsigned char>(c));
  return letter ? static_cast<char>(letter->small) : c;
}

// Results are cut at this length, so that no expression can ask for
// unbounded memory (keys are at most a few hundred bytes anyway).
constexpr double kMaxTextLength = 65535;
// Each nesting level through Or, Not or Unary adds one to the parser's depth. An expression nested
// more deeply than this is refused rather than recursed into.
constexpr int kMaxDepth = 200;

// Non-positive and NaN counts give 0, because !(n > 0) is true for NaN. Fractions are truncated
// and large counts are capped, so 2.7 gives 2 and 70000 gives 65535.
size_t ClampLength(double n) {
  if (!(n > 0)) return 0;
  return static_cast<size_t>(std::min(n, kMaxTextLength));
}

}  // namespace

// Converts byte by byte, so the result always has the input's length.
std::string UpperCp852(std::string_view text) {
  std::string s(text);
  for (char& c : s) c = UpperByte(c);
  return s;
}
std::string LowerCp852(std::string_view text) {
  std::string s(text);
  for (char& c : s) c = LowerByte(c);
  return s;
}

// ---------------------------------------------------------------------------
// Syntax tree

enum class Op {
  kLiteral, kField, kNeg, kNot, kAnd, kOr,
  kAdd, kSub, kMul, kDiv,
  kEq, kExactEq, kNe, kLt, kLe, kGt, kGe, kContains,
  kUpper, kLower, kStr, kDtos, kDtoc, kSubstr, kLeft, kRight, kRtrim, kLtrim, kAlltrim,
  kPadr, kPadl, kVal, kDeleted, kRecno, kIif,
};

// kind is the result kind fixed at compile time. literal is used only by kLiteral, field (a schema
// index) only by kField, and kids holds the operands in argument order.
struct KeyExpr::Node {
  Op op = Op::kLiteral;
  ValueKind kind = ValueKind::kNil;
  Value literal;
  size_t field = 0;
  std::vector<std::unique_ptr<Node>> kids;
};
using Node = KeyExpr::Node;
using NodePtr = std::unique_ptr<Node>;

namespace {

// ---------------------------------------------------------------------------
// Tokens

enum class Tok { kEnd, kNumber, kString, kIdent, kDotWord, kSym };

// number and decimals are filled only for kNumber tokens. The decimal count later sets the
// literal's width.
struct Token {
  Tok type = Tok::kEnd;
  std::string text;  // identifier / dot-word upper case; symbol; string contents
  double number = 0;
  int decimals = 0;
};

bool IsIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Returns false on the first character that starts no token: an unclosed quote or bracket, a
// dot-word outside the list, or a symbol outside the set.
bool Tokenize(std::string_view s, std::vector<Token>& out) {
  size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') { ++i; continue; }
    Token t;
    // A number may begin with its point, so ".5" lexes as a number and not as a dot-word.
    if (IsDigit(c) || (c == '.' && i + 1 < s.size() && IsDigit(s[i + 1]))) {
      size_t start = i;
      while (i < s.size() && IsDigit(s[i])) ++i;
      // A point with no digit after it ends the number. In "12." that point then starts a
      // dot-word, which finds no closing point and fails.
      if (i < s.size() && s[i] == '.' && i + 1 < s.size() && IsDigit(s[i + 1])) {
        ++i;
        size_t frac = i;
        while (i < s.size() && IsDigit(s[i])) ++i;
        t.decimals = static_cast<int>(i - frac);
      }
      t.type = Tok::kNumber;
      t.number = core::ParseNumber(s.substr(start, i - start));
    } else if (c == '\'' || c == '"' || c == '[') {
      // There are no escapes; a literal ends at the first closing delimiter, so 'it''s' lexes as
      // two adjacent strings.
      char close = c == '[' ? ']' : c;
      size_t end = s.find(close, i + 1);
      if (end == std::string_view::npos) return false;
      t.type = Tok::kString;
      t.text = std::string(s.substr(i + 1, end - i - 1));
      i = end + 1;
    } else if (IsIdentStart(c)) {
      size_t start = i;
      while (i < s.size() && IsIdentChar(s[i])) ++i;
      t.type = Tok::kIdent;
      // Identifiers are upper-cased here, so field, function and alias names match in any case.
      t.text = UpperCp852(s.substr(start, i - start));
    } else if (c == '.') {
      size_t end = s.find('.', i + 1);
      // The gap end - i > 5 allows at most four characters between the points, which is enough for
      // ".AND." and ".NOT.".
      if (end == std::string_view::npos || end - i > 5) return false;
      t.type = Tok::kDotWord;
      t.text = UpperCp852(s.substr(i + 1, end - i - 1));
      if (t.text != "AND" && t.text != "OR" && t.text != "NOT" && t.text != "T" && t.text != "F" &&
          t.text != "Y" && t.text != "N") {
        return false;
      }
      i = end + 1;
    } else {
      // Two-character symbols are tried first so that "<=" is not split into "<" and "=".
      static constexpr const char* kTwo[] = {"->", "==", "!=", "<>", "<=", ">="};
      t.type = Tok::kSym;
      for (const char* two : kTwo) {
        if (s.substr(i, 2) == two) t.text = two;
      }
      if (t.text.empty()) {
        // strchr also matches the string's terminator, so a NUL byte in the text must be refused
        // explicitly.
        if (std::strchr("=<>#+-*/$!(),", c) == nullptr || c == '\0') return false;
        t.text = std::string(1, c);
      }
      i += t.text.size();
    }
    out.push_back(std::move(t));
  }
  // The kEnd sentinel lets Peek read past the last real token without an index check.
  out.push_back(Token{});
  return true;
}

// ---------------------------------------------------------------------------
// Parser with type checking

struct FuncInfo {
  const char* name;
  Op op;
  int min_args, max_args;
};
// Call searches this table by exact upper-case name. TRIM and RTRIM share one op.
constexpr FuncInfo kFuncs[] = {
    {"UPPER", Op::kUpper, 1, 1},   {"LOWER", Op::kLower, 1, 1},     {"STR", Op::kStr, 1, 3},
    {"DTOS", Op::kDtos, 1, 1},     {"DTOC", Op::kDtoc, 1, 1},       {"SUBSTR", Op::kSubstr, 2, 3},
    {"LEFT", Op::kLeft, 2, 2},     {"RIGHT", Op::kRight, 2, 2},     {"TRIM", Op::kRtrim, 1, 1},
    {"RTRIM", Op::kRtrim, 1, 1},   {"LTRIM", Op::kLtrim, 1, 1},     {"ALLTRIM", Op::kAlltrim, 1, 1},
    {"PADR", Op::kPadr, 2, 3},     {"PADL", Op::kPadl, 2, 3},       {"VAL", Op::kVal, 1, 1},
    {"DELETED", Op::kDeleted, 0, 0}, {"RECNO", Op::kRecno, 0, 0},   {"IIF", Op::kIif, 3, 3},
};

// Precedence from loosest to tightest is Or, And, Not, Comparison, Additive, Multiplicative,
// Unary, Primary. Each level returns nullptr on a syntax or type error, and every caller passes
// that failure up.
class Parser {
 public:
  Parser(const std::vector<Token>& toks, const ExprSchema& schema) : t_(toks), schema_(schema) {}

  NodePtr ParseAll() {
    NodePtr n = Or();
    // Text left over after a complete expression, as in "KOD13 KOD13", makes the whole parse fail.
    if (!n || t_[pos_].type != Tok::kEnd) return nullptr;
    return n;
  }

 private:
  const Token& Peek() const { return t_[pos_]; }
  bool IsSym(const char* s) const { return Peek().type == Tok::kSym && Peek().text == s; }
  bool IsDot(const char* s) const { return Peek().type == Tok::kDotWord && Peek().text == s; }
  // Next never moves past the kEnd sentinel, so repeated calls at the end are harmless.
  void Next() { if (t_[pos_].type != Tok::kEnd) ++pos_; }

  static NodePtr Make(Op op, ValueKind kind) {
    auto n = std::make_unique<Node>();
    n->op = op;
    n->kind = kind;
    return n;
  }
  static NodePtr Binary(Op op, ValueKind kind, NodePtr a, NodePtr b) {
    auto n = Make(op, kind);
    n->kids.push_back(std::move(a));
    n->kids.push_back(std::move(b));
    return n;
  }

  // RAII counter: the depth drops again on every return path, including early failures.
  struct DepthGuard {
    explicit DepthGuard(int& d) : d_(d) { ++d_; }
    ~DepthGuard() { --d_; }
    int& d_;
  };

  NodePtr Or() {
    DepthGuard g(depth_);
    if (depth_ > kMaxDepth) return nullptr;
    NodePtr left = And();
    while (left && IsDot("OR")) {
      Next();
      NodePtr right = And();
      // Both operands must be logical; a number or text beside .OR. refuses the expression.
      if (!right || left->kind != ValueKind::kLogical || right->kind != ValueKind::kLogical) return nullptr;
      left = Binary(Op::kOr, ValueKind::kLogical, std::move(left), std::move(right));
    }
    return left;
  }

  // This level needs no guard of its own. Its recursion returns here only through Not or Or, and
  // both count depth.
  NodePtr And() {
    NodePtr left = Not();
    while (left && IsDot("AND")) {
      Next();
      NodePtr right = Not();
      if (!right || left->kind != ValueKind::kLogical || right->kind != ValueKind::kLogical) return nullptr;
      left = Binary(Op::kAnd, ValueKind::kLogical, std::move(left), std::move(right));
    }
    return left;
  }

  NodePtr Not() {
    DepthGuard g(depth_);
    if (depth_ > kMaxDepth) return nullptr;
    // "!" and ".NOT." are the same operator; each may be repeated, as in "!!X".
    if (IsDot("NOT") || IsSym("!")) {
      Next();
      NodePtr operand = Not();
      if (!operand || operand->kind != ValueKind::kLogical) return nullptr;
      auto n = Make(Op::kNot, ValueKind::kLogical);
      n->kids.push_back(std::move(operand));
      return n;
    }
    return Comparison();
  }

  // At most one comparison is read per level. In "A=B=C" the second "=" is left over, and ParseAll
  // then fails.
  NodePtr Comparison() {
    NodePtr left = Additive();
    if (!left) return nullptr;
    static const std::pair<const char*, Op> kCmp[] = {
        {"=", Op::kEq}, {"==", Op::kExactEq}, {"!=", Op::kNe}, {"<>", Op::kNe}, {"#", Op::kNe},
        {"<", Op::kLt}, {"<=", Op::kLe},      {">", Op::kGt},  {">=", Op::kGe}, {"$", Op::kContains}};
    // Tokens carry whole symbols, so "=" here never matches the "==" token.
    for (auto [sym, op] : kCmp) {
      if (!IsSym(sym)) continue;
      Next();
      NodePtr right = Additive();
      // Both sides must have the same kind. "$" additionally demands text, since Eval searches
      // with string find.
      if (!right || left->kind != right->kind) return nullptr;
      if (op == Op::kContains && left->kind != ValueKind::kText) return nullptr;
      return Binary(op, ValueKind::kLogical, std::move(left), std::move(right));
    }
    return left;
  }

  NodePtr Additive() {
    NodePtr left = Multiplicative();
    while (left && (IsSym("+") || IsSym("-"))) {
      bool plus = Peek().text == "+";
      Next();
      NodePtr right = Multiplicative();
      if (!right) return nullptr;
      // The allowed pairs are text±text, number±number, date±number and date-date (which gives a
      // number). Number+date is also allowed; number-date is refused.
      ValueKind a = left->kind, b = right->kind, r;
      if (a == ValueKind::kText && b == ValueKind::kText) r = ValueKind::kText;
      else if (a == ValueKind::kNumber && b == ValueKind::kNumber) r = ValueKind::kNumber;
      else if (a == ValueKind::kDate && b == ValueKind::kNumber) r = ValueKind::kDate;
      else if (plus && a == ValueKind::kNumber && b == ValueKind::kDate) r = ValueKind::kDate;
      else if (!plus && a == ValueKind::kDate && b == ValueKind::kDate) r = ValueKind::kNumber;
      else return nullptr;
      left = Binary(plus ? Op::kAdd : Op::kSub, r, std::move(left), std::move(right));
    }
    return left;
  }

  NodePtr Multiplicative() {
    NodePtr left = Unary();
    while (left && (IsSym("*") || IsSym("/"))) {
      Op op = Peek().text == "*" ? Op::kMul : Op::kDiv;
      Next();
      NodePtr right = Unary();
      // "*" and "/" accept numbers only.
      if (!right || left->kind != ValueKind::kNumber || right->kind != ValueKind::kNumber) return nullptr;
      left = Binary(op, ValueKind::kNumber, std::move(left), std::move(right));
    }
    return left;
  }

  // A unary plus adds no node and returns its operand. Both signs demand a number, so "-'a'" is
  // refused.
  NodePtr Unary() {
    DepthGuard g(depth_);
    if (depth_ > kMaxDepth) return nullptr;
    if (IsSym("-") || IsSym("+")) {
      bool minus = Peek().text == "-";
      Next();
      NodePtr operand = Unary();
      if (!operand || operand->kind != ValueKind::kNumber) return nullptr;
      if (!minus) return operand;
      auto n = Make(Op::kNeg, ValueKind::kNumber);
      n->kids.push_back(std::move(operand));
      return n;
    }
    return Primary();
  }

  NodePtr Primary() {
    const Token tok = Peek();
    switch (tok.type) {
      case Tok::kNumber: {
        Next();
        auto n = Make(Op::kLiteral, ValueKind::kNumber);
        // A literal with no decimals gets width 10. With decimals the width is 11 plus their
        // count: "12.50" gets width 13 and 2 decimals.
        int width = std::max(10, tok.decimals > 0 ? 10 + tok.decimals + 1 : 10);
        n->literal = Value::Num(tok.number, width, tok.decimals);
        return n;
      }
      case Tok::kString: {
        Next();
        auto n = Make(Op::kLiteral, ValueKind::kText);
        n->literal = Value(tok.text);
        return n;
      }
      case Tok::kDotWord: {
        // .AND., .OR. and .NOT. reaching this point stand where an operand belongs, so they are
        // refused.
        if (tok.text != "T" && tok.text != "F" && tok.text != "Y" && tok.text != "N") return nullptr;
        Next();
        auto n = Make(Op::kLiteral, ValueKind::kLogical);
        n->literal = Value(tok.text == "T" || tok.text == "Y");
        return n;
      }
      case Tok::kSym: {
        if (tok.text != "(") return nullptr;
        Next();
        // Parentheses restart at the loosest level, and depth keeps counting across them.
        NodePtr inner = Or();
        if (!inner || !IsSym(")")) return nullptr;
        Next();
        return inner;
      }
      case Tok::kIdent:
        return Identifier();
      case Tok::kEnd:
        break;
    }
    return nullptr;
  }

  NodePtr Identifier() {
    std::string name = Peek().text;
    Next();
    // A name followed directly by "(" is a call. Qualifiers are not checked for calls.
    if (IsSym("(")) return Call(name);
    // Leading qualifiers, each followed by "->", may come one after another
    // ("FIELD->AS->KOD13"); each must be FIELD, _FIELD or the table's alias.
    while (IsSym("->")) {
      Next();
      // The schema alias is upper-cased here, because the tokenizer has already upper-cased name.
      // An empty alias never matches.
      bool own_alias = !schema_.alias.empty() && name == UpperCp852(schema_.alias);
      if (name != "FIELD" && name != "_FIELD" && !own_alias) return nullptr;
      if (Peek().type != Tok::kIdent) return nullptr;
      name = Peek().text;
      Next();
    }
    // A qualified name must be a field, so "AS->UPPER(NAZWA)" is refused.
    if (IsSym("(")) return nullptr;
    return FieldRef(name);
  }

  // Schema names are compared exactly to the upper-cased token, so they must be stored upper case.
  // With duplicate names the first one wins.
  NodePtr FieldRef(const std::string& name) {
    for (size_t i = 0; i < schema_.fields.size(); ++i) {
      if (schema_.fields[i].name == name) {
        auto n = Make(Op::kField, schema_.fields[i].kind);
        n->field = i;
        return n;
      }
    }
    return nullptr;
  }

  NodePtr Call(const std::string& name) {
    const FuncInfo* f = nullptr;
    for (const auto& info : kFuncs) {
      if (name == info.name) f = &info;
    }
    if (!f) return nullptr;
    Next();  // "("
    std::vector<NodePtr> args;
    // An empty list is read only when ")" follows at once. A trailing comma fails, because Or
    // finds ")" where an operand belongs.
    if (!IsSym(")")) {
      while (true) {
        NodePtr a = Or();
        if (!a) return nullptr;
        args.push_back(std::move(a));
        if (IsSym(",")) { Next(); continue; }
        break;
      }
    }
    if (!IsSym(")")) return nullptr;
    Next();
    int argc = static_cast<int>(args.size());
    // Arity is checked before the type rules, so every index that is() reads exists.
    if (argc < f->min_args || argc > f->max_args) return nullptr;
    auto is = [&](int i, ValueKind k) { return args[i]->kind == k; };
    constexpr auto C = ValueKind::kText, N = ValueKind::kNumber, D = ValueKind::kDate,
                   L = ValueKind::kLogical;
    ValueKind result = C;
    bool ok = true;
    switch (f->op) {
      case Op::kUpper: case Op::kLower: case Op::kRtrim: case Op::kLtrim: case Op::kAlltrim:
        ok = is(0, C);
        break;
      case Op::kStr:
        ok = is(0, N) && (argc < 2 || is(1, N)) && (argc < 3 || is(2, N));
        break;
      case Op::kDtos: case Op::kDtoc:
        ok = is(0, D);
        break;
      case Op::kSubstr:
        ok = is(0, C) && is(1, N) && (argc < 3 || is(2, N));
        break;
      case Op::kLeft: case Op::kRight:
        ok = is(0, C) && is(1, N);
        break;
      case Op::kPadr: case Op::kPadl:
        // PADR and PADL accept text, numbers or dates; Eval turns the latter two into text before
        // padding.
        ok = (is(0, C) || is(0, N) || is(0, D)) && is(1, N) && (argc < 3 || is(2, C));
        break;
      case Op::kVal:
        ok = is(0, C);
        result = N;
        break;
      case Op::kDeleted:
        result = L;
        break;
      case Op::kRecno:
        result = N;
        break;
      case Op::kIif:
        // Both branches must share a kind, which becomes the result; "IIF(.T.,1,'a')" is refused.
        ok = is(0, L) && args[1]->kind == args[2]->kind;
        result = args[1]->kind;
        break;
      // Only ops listed in kFuncs reach this switch, so this branch is a fallback.
      default:
        ok = false;
    }
    if (!ok) return nullptr;
    auto n = Make(f->op, result);
    n->kids = std::move(args);
    return n;
  }

  const std::vector<Token>& t_;
  const ExprSchema& schema_;
  size_t pos_ = 0;
  int depth_ = 0;
};

// ---------------------------------------------------------------------------
// Evaluation

int Compare(const Value& a, const Value& b) {
  // The switch uses a's kind only; the parser has already made both sides share it. Text is
  // compared as unsigned bytes up to the shorter length; then a longer or equal left side counts
  // as equal. So "abc" against "ab" gives 0, and "ab" against "abc" gives -1.
  switch (a.kind()) {
    case ValueKind::kText: {
      const std::string& x = a.text();
      const std::string& y = b.text();
      size_t n = std::min(x.size(), y.size());
      int c = n ? std::memcmp(x.data(), y.data(), n) : 0;
      if (c != 0) return c < 0 ? -1 : 1;
      // The left text beginning with the right one counts as equal.
      return x.size() < y.size() ? -1 : 0;
    }
    case ValueKind::kNumber:
      return a.number() < b.number() ? -1 : (a.number() > b.number() ? 1 : 0);
    case ValueKind::kDate:
      return a.date() < b.date() ? -1 : (a.date() > b.date() ? 1 : 0);
    case ValueKind::kLogical:
      // false sorts before true.
      return static_cast<int>(a.logical()) - static_cast<int>(b.logical());
    case ValueKind::kNil:
      break;
  }
  return 0;
}

// Both width and decimals are clamped before formatting, whatever their source.
std::string StrOf(const core::Number& n, int width, int decimals) {
  width = std::clamp(width, 0, 255);
  decimals = std::clamp(decimals, 0, 64);
  return core::FormatNumber(n.value, width, decimals);
}

// Empty dates and non-finite day counts return the date unchanged. The count is rounded first, so
// adding 1.6 moves two days.
core::Date AddDays(core::Date d, double days) {
  if (d.empty() || !std::isfinite(days)) return d;
  double jd = d.day_number() + std::round(days);
  if (jd < 1 || jd > 5373484) return core::Date();  // outside years 1..9999
  return core::Date::FromDayNumber(static_cast<int32_t>(jd));
}

// Types were checked when compiling, so each case reads its operands by the kind the parser
// guaranteed.
Value Eval(const Node& n, RecordView& rec) {
  // Operands are evaluated only when called. Because of this, .AND. and .OR. short-circuit and IIF
  // evaluates a single branch.
  auto arg = [&](size_t i) { return Eval(*n.kids[i], rec); };
  switch (n.op) {
    case Op::kLiteral: return n.literal;
    case Op::kField: {
      Value v = rec.Field(n.field);
      // If the record's value has a kind other than the compiled one, an empty Value is returned
      // instead.
      return v.kind() == n.kind ? v : Value();
    }
    case Op::kNeg: {
      core::Number x = arg(0).num();
      x.value = -x.value;
      return x;
    }
    case Op::kNot: return !arg(0).logical();
    case Op::kAnd: return arg(0).logical() && arg(1).logical();
    case Op::kOr: return arg(0).logical() || arg(1).logical();
    case Op::kAdd:
    case Op::kSub: {
      Value a = arg(0), b = arg(1);
      bool plus = n.op == Op::kAdd;
      if (a.is_text()) {
        if (plus) return a.text() + b.text();
        std::string left(platform::TrimTrailingBlanks(a.text()));
        // The left side's trailing blanks move to the end: 'ab  '-'cd' gives "ab"+"cd"+"  " =
        // "abcd  ".
        return left + b.text() + std::string(a.text().size() - left.size(), ' ');
      }
      if (a.is_number() && b.is_number()) {
        core::Number x = a.num(), y = b.num();
        // The result keeps the larger width and the larger decimals. VAL('12.50') (width 10, 2
        // decimals) plus 1 (width 10, 0 decimals) gives 13.5 with width 10 and 2 decimals.
        return core::Number{plus ? x.value + y.value : x.value - y.value, std::max(x.width, y.width),
                            std::max(x.decimals, y.decimals)};
      }
      if (a.is_date() && b.is_number()) return AddDays(a.date(), plus ? b.number() : -b.number());
      if (a.is_number() && b.is_date()) return AddDays(b.date(), a.number());
      if (a.is_date() && b.is_date()) {
        return Value::Num(static_cast<double>(a.date().day_number() - b.date().day_number()));
      }
      return Value();
    }
    case Op::kMul:
    case Op::kDiv: {
      core::Number x = arg(0).num(), y = arg(1).num();
      // Dividing by zero gives 0 instead of infinity or NaN.
      double r = n.op == Op::kMul ? x.value * y.value : (y.value == 0 ? 0 : x.value / y.value);
      return core::Number{r, std::max(x.width, y.width), std::max(x.decimals, y.decimals)};
    }
    case Op::kEq: return Compare(arg(0), arg(1)) == 0;
    case Op::kNe: return Compare(arg(0), arg(1)) != 0;
    case Op::kLt: return Compare(arg(0), arg(1)) < 0;
    case Op::kLe: return Compare(arg(0), arg(1)) <= 0;
    case Op::kGt: return Compare(arg(0), arg(1)) > 0;
    case Op::kGe: return Compare(arg(0), arg(1)) >= 0;
    case Op::kExactEq: {
      Value a = arg(0), b = arg(1);
      // Only text differs from "="; here the whole strings must match, so "KOD13 == '28'" is false
      // where "=" is true.
      return a.is_text() ? a.text() == b.text() : Compare(a, b) == 0;
    }
    // The left text is searched for in the right. An empty left text is found in any text.
    case Op::kContains: return arg(1).text().find(arg(0).text()) != std::string::npos;
    case Op::kUpper: return UpperCp852(arg(0).text());
    case Op::kLower: return LowerCp852(arg(0).text());
    case Op::kStr: {
      core::Number x = arg(0).num();
      // With one argument the number keeps its own width and decimals: CENA2 (-12.5, width 10, 2
      // decimals) gives "    -12.50". A width with no decimals formats with 0 decimals.
      if (n.kids.size() == 1) return StrOf(x, x.width, x.decimals);
      double width = arg(1).number();
      double dec = n.kids.size() == 3 ? arg(2).number() : 0;
      return StrOf(x, static_cast<int>(std::clamp(width, 0.0, 255.0)),
                   static_cast<int>(std::clamp(dec, 0.0, 64.0)));
    }
    case Op::kDtos: return core::DateToDtos(arg(0).date());
    case Op::kDtoc: return core::FormatDate(arg(0).date());
    case Op::kSubstr: {
      std::string s = arg(0).text();
      double start = arg(1).number();
      size_t pos;
      // Positions start at 1, and a negative start counts from the end. In a 13-byte text, start 3
      // gives offset 2 and -6 gives offset 7. Start 0 and NaN both give offset 0.
      if (start >= 1) pos = std::min(ClampLength(start) - 1, s.size());
      else if (start < 0) pos = s.size() - std::min(s.size(), ClampLength(-start));
      else pos = 0;
      if (pos >= s.size()) return std::string();
      // With no length argument the rest of the text is taken; substr stops at the end for any
      // larger length.
      size_t len = n.kids.size() == 3 ? ClampLength(arg(2).number()) : s.size();
      return s.substr(pos, len);
    }
    case Op::kLeft: {
      std::string s = arg(0).text();
      return s.substr(0, std::min(s.size(), ClampLength(arg(1).number())));
    }
    case Op::kRight: {
      std::string s = arg(0).text();
      size_t len = std::min(s.size(), ClampLength(arg(1).number()));
      // len never exceeds the size, so the subtraction cannot wrap.
      return s.substr(s.size() - len);
    }
    case Op::kRtrim: return std::string(platform::TrimTrailingBlanks(arg(0).text()));
    case Op::kLtrim: return std::string(platform::TrimLeadingBlanks(arg(0).text()));
    case Op::kAlltrim: return std::string(platform::TrimBlanks(arg(0).text()));
    case Op::kPadr:
    case Op::kPadl: {
      Value v = arg(0);
      std::string s;
      if (v.is_text()) s = v.text();
      else if (v.is_number()) s = platform::TrimLeadingBlanks(StrOf(v.num(), v.num().width, v.num().decimals));
      else s = core::FormatDate(v.date());
      size_t len = ClampLength(arg(1).number());
      char fill = ' ';
      if (n.kids.size() == 3) {
        std::string f = arg(2).text();
        // Only the first character of the fill text is used, and an empty fill text falls back to
        // a blank.
        if (!f.empty()) fill = f[0];
      }
      // A longer text is cut from its left end for both PADR and PADL: PADR('abcdef',3) gives
      // "abc".
      if (s.size() >= len) return s.substr(0, len);
      std::string pad(len - s.size(), fill);
      return n.op == Op::kPadr ? s + pad : pad + s;
    }
    case Op::kVal: {
      std::string s = arg(0).text();
      // Leading blanks are skipped. The decimals are the digits directly after the first point:
      // "12.50" gives 2.
      size_t b = s.find_first_not_of(' ');
      std::string_view t = b == std::string::npos ? std::string_view() : std::string_view(s).substr(b);
      int decimals = 0;
      size_t dot = t.find('.');
      if (dot != std::string_view::npos) {
        size_t i = dot + 1;
        while (i < t.size() && IsDigit(t[i])) ++i;
        decimals = static_cast<int>(i - dot - 1);
      }
      // The width is the text length, at least 10 and at most 255.
      int width = std::max<int>(10, static_cast<int>(std::min<size_t>(s.size(), 255)));
      return core::Number{core::ParseNumber(t), width, decimals};
    }
    case Op::kDeleted: return rec.Deleted();
    case Op::kRecno: return Value::Num(static_cast<double>(rec.RecNo()), 10, 0);
    case Op::kIif: return arg(0).logical() ? arg(1) : arg(2);
  }
  return Value();
}

// A record of blank values, to learn the kind of an expression's result.
class BlankRecordView : public RecordView {
 public:
  // Answers every field with the blank of its schema kind: zero, an empty date, false, or empty
  // text.
  explicit BlankRecordView(const ExprSchema& s) : s_(s) {}
  Value Field(size_t i) override {
    switch (s_.fields[i].kind) {
      case ValueKind::kNumber: return Value::Num(0);
      case ValueKind::kDate: return core::Date();
      case ValueKind::kLogical: return false;
      default: return std::string();
    }
  }
  bool Deleted() override { return false; }
  uint32_t RecNo() override { return 0; }

 private:
  const ExprSchema& s_;
};

}  // namespace

// Fails if tokenizing fails or the parser rejects the tokens; a returned KeyExpr always has a
// root.
std::optional<KeyExpr> KeyExpr::Compile(std::string_view text, const ExprSchema& schema) {
  std::vector<Token> toks;
  if (!Tokenize(text, toks)) return std::nullopt;
  Parser parser(toks, schema);
  NodePtr root = parser.ParseAll();
  if (!root) return std::nullopt;
  return KeyExpr(std::move(root));
}

KeyExpr::KeyExpr(std::unique_ptr<Node> root) : root_(std::move(root)) {}
KeyExpr::KeyExpr(KeyExpr&&) noexcept = default;
KeyExpr& KeyExpr::operator=(KeyExpr&&) noexcept = default;
KeyExpr::~KeyExpr() = default;

Value KeyExpr::Eval(RecordView& record) const { return tables::Eval(*root_, record); }
ValueKind KeyExpr::kind() const { return root_->kind; }
// Qualifiers and parentheses add no nodes, so "AS->NAZWA" and "(KOD13)" both count as a single
// field.
std::optional<size_t> KeyExpr::single_field() const {
  if (root_->op == Op::kField) return root_->field;
  return std::nullopt;
}

std::string KeyBytes(const Value& value, int key_size, int key_decimals) {
  // A negative key_size gives an empty key.
  size_t size = static_cast<size_t>(std::max(key_size, 0));
  std::string key;
  switch (value.kind()) {
    case ValueKind::kNumber: {
      double v = value.number();
      key = core::FormatNumber(v, key_size, std::max(key_decimals, 0));
      // Only the leading blanks become '0', since the loop stops at the first other character.
      for (char& c : key) {
        if (c != ' ') break;
        c = '0';
      }
      if (key.find('-') != std::string::npos) {
        for (char& c : key) {
          // The former sign is turned into '0' before the digit test in the same pass, so it is
          // flipped along with the padding zeros.
          if (c == '-') c = '0';
          if (IsDigit(c)) c = static_cast<char>(92 - c);
        }
      }
      break;
    }
    case ValueKind::kDate: key = core::DateToDtos(value.date()); break;
    case ValueKind::kLogical: key = value.logical() ? "T" : "F"; break;
    default: key = value.text(); break;
  }
  // Pads with blanks or cuts, so every key is exactly size bytes long.
  key.resize(size, ' ');
  return key;
}

}  // namespace skelbo2::tables
