// The expression language: a lexer and a recursive-descent parser that build a tree of
// nodes with the columns resolved to their indices, and the evaluator that walks it.
#include "data/lang/expression.h"

#include <fast_float/fast_float.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "data/lang/date.h"
#include "io/ascii_case.h"

using io::ascii_lower;
using io::ascii_upper;
using io::same_without_case;

namespace data {

using Op = ExpressionOp;

// One operation of the tree. Operands are indices into nodes_ and not pointers, because the vector
// may move its nodes while the parser adds more. A node also carries its own working space for
// evaluation (text, joined, number), which the next evaluation of the same node overwrites.
struct Expression::Node {
  Op op;
  int arg[3] = {-1, -1, -1};
  int arg_count = 0;
  Value literal;
  std::string text;          // a literal text, or the node's result when it makes a new text
  int column = -1;           // a column's index, an aggregate's index among them
  std::size_t position = 0;  // where a column or function is written
  int depth = 1;             // the nodes on the longest path down from here, this one included
  // The top `+` of a run a + b + c ...: its operands in order, and their values of a row.
  std::vector<int> join;
  // Sized once in compile to match join, so that evaluating a row only fills it in.
  std::vector<Value> joined;
  char number[kNumberTextSize] = {};  // the text form of an operand, when one is needed
};

namespace {

using Node = Expression::Node;

// Declared ahead because the parser applies the same rule to an order written as a literal that
// the evaluator applies to one computed for a row.
bool date_order(std::string_view text, DateOrder& order);

bool is_digit(char c) { return c >= '0' && c <= '9'; }
// ASCII only: a name with a space, a leading digit or a byte beyond ASCII has to stand in
// backquotes to be read as one token.
bool is_name_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool is_name_char(char c) { return is_name_start(c) || is_digit(c); }

// Spellings are merged here, so the parser does not see which was used: NOT, .NOT. and ! are all
// kNot, and ** and ^ are both kPow.
enum class Tok {
  kEnd,
  kNumber,
  kText,
  kName,        // a plain name or word operator
  kQuotedName,  // `...`
  kTrue,
  kFalse,
  kNull,
  kOr,
  kAnd,
  kNot,
  kLParen,
  kRParen,
  kComma,
  kEq,
  kNe,
  kLt,
  kLe,
  kGt,
  kGe,
  kPlus,
  kMinus,
  kStar,
  kSlash,
  kPercent,
  kPow,
};

// The text is a view into the source, and pos is where the token starts, at the opening quote for
// a quoted one.
struct Token {
  Tok kind = Tok::kEnd;
  std::size_t pos = 0;
  std::string_view text;  // the name, the text's contents, the number's digits
  double number = 0;
};

// Recursive descent with one token of look-ahead. A parse method finds tok_ on its first token and
// leaves it on the first token it did not use. It returns a node index, or -1 once the problem is
// set, which callers pass up at once. From loosest to tightest the levels are OR, AND, NOT,
// comparison, sum, product, sign, power and primary.
class Parser {
 public:
  Parser(std::string_view src, const std::vector<std::string>& columns, std::vector<Node>& nodes,
         std::vector<int>& used, ExpressionProblem& problem, std::vector<std::string>* unresolved)
      : src_(src),
        columns_(columns),
        nodes_(nodes),
        used_(used),
        problem_(problem),
        unresolved_(unresolved) {}

  // The root node, or -1 after setting the problem.
  int parse() {
    if (!advance()) return -1;
    if (tok_.kind == Tok::kEnd) return fail(0, "the expression is empty");
    int root = parse_or(0);
    if (root < 0) return -1;
    // parse_or stops at the first token that cannot continue the expression, so in "1 2" the 2 is
    // left over and reported here.
    if (tok_.kind != Tok::kEnd) return unexpected();
    return root;
  }

 private:
  int fail(std::size_t pos, std::string message) {
    // The first problem is kept: a later call on the way out does not replace its position or
    // message. The -1 lets a caller report and return in one statement.
    if (problem_.message.empty()) {
      problem_.position = pos;
      problem_.message = std::move(message);
    }
    return -1;
  }

  int unexpected() {
    if (tok_.kind == Tok::kEnd) return fail(tok_.pos, "the expression ends too early");
    return fail(tok_.pos, "unexpected " + describe(tok_));
  }

  std::string describe(const Token& t) const {
    // Shows the token as it was written, quotes included. Since end_ belongs to the current token,
    // this is right for tok_ alone and not for a saved earlier token.
    std::string_view shown = src_.substr(t.pos, t.kind == Tok::kEnd ? 0 : end_ - t.pos);
    return "'" + std::string(shown) + "'";
  }

  int add(Node n) {
    // The push may move all nodes, so a reference to a node must not be held across a call that
    // adds one. Operands are added before the node over them and so have lower indices.
    nodes_.push_back(std::move(n));
    return static_cast<int>(nodes_.size()) - 1;
  }

  int add_op(Op op, std::initializer_list<int> args) {
    Node n;
    n.op = op;
    for (int a : args) n.arg[n.arg_count++] = a;
    return add_nested(std::move(n));
  }

  // Adds an operator or call node over its arguments, unless the tree gets too deep.
  int add_nested(Node n) {
    // A node is one deeper than its deepest operand. This bounds the recursion of the walks over
    // the finished tree, while too_deep bounds that of the parser: "((1))" nests the parser but
    // adds a single node.
    for (int i = 0; i < n.arg_count && i < 3; ++i) {
      n.depth = std::max(n.depth, nodes_[static_cast<std::size_t>(n.arg[i])].depth + 1);
    }
    if (n.depth > kMaxExpressionNesting)
      return fail(tok_.pos, "the expression is nested too deeply");
    return add(std::move(n));
  }

  // The depth counts the levels that nest: parentheses, operands of an operator, arguments
  // of a call. The parser's own recursion is a few calls per level.
  bool too_deep(int depth) {
    if (depth <= kMaxExpressionNesting) return false;
    fail(tok_.pos, "the expression is nested too deeply");
    return true;
  }

  // Reads the next token into tok_; false after setting the problem.
  bool advance() {
    std::size_t i = pos_;
    while (i < src_.size() && (src_[i] == ' ' || src_[i] == '\t')) ++i;
    // Clearing the token leaves its kind at kEnd, so reaching the end of the source needs no more
    // than the positions set below.
    tok_ = Token{};
    tok_.pos = i;
    if (i == src_.size()) {
      end_ = pos_ = i;
      return true;
    }
    char c = src_[i];
    auto single = [&](Tok kind, std::size_t length) {
      tok_.kind = kind;
      end_ = pos_ = i + length;
      return true;
    };
    // A dot starts a number only when a digit follows, so ".5" is a number while ".T." goes on to
    // lex_dotted. This test has to come before the one for a lone dot.
    if (is_digit(c) || (c == '.' && i + 1 < src_.size() && is_digit(src_[i + 1]))) {
      return lex_number(i);
    }
    if (c == '.') return lex_dotted(i);
    if (is_name_start(c)) {
      std::size_t j = i;
      while (j < src_.size() && is_name_char(src_[j])) ++j;
      // The whole word is taken before it is compared, so ORDER stays a name and is not split into
      // OR and DER.
      std::string_view word = src_.substr(i, j - i);
      tok_.text = word;
      if (same_without_case(word, "OR")) return single(Tok::kOr, j - i);
      if (same_without_case(word, "AND")) return single(Tok::kAnd, j - i);
      if (same_without_case(word, "NOT")) return single(Tok::kNot, j - i);
      if (same_without_case(word, "TRUE")) return single(Tok::kTrue, j - i);
      if (same_without_case(word, "FALSE")) return single(Tok::kFalse, j - i);
      if (same_without_case(word, "NULL")) return single(Tok::kNull, j - i);
      return single(Tok::kName, j - i);
    }
    if (c == '`' || c == '\'' || c == '"') {
      // There is no escape: the text runs to the next quote of the same kind. A text that holds an
      // apostrophe is therefore written in double quotes, and the reverse. An empty text is
      // allowed, an empty quoted name is not.
      std::size_t close = src_.find(c, i + 1);
      if (close == std::string_view::npos) {
        fail(i, c == '`' ? "the quoted name is not closed" : "the text is not closed");
        return false;
      }
      tok_.text = src_.substr(i + 1, close - i - 1);
      if (c == '`' && tok_.text.empty()) {
        fail(i, "the quoted name is empty");
        return false;
      }
      return single(c == '`' ? Tok::kQuotedName : Tok::kText, close + 1 - i);
    }
    // Two-character spellings come first, so that "<=" is not read as "<".
    struct Spelling {
      std::string_view text;
      Tok kind;
    };
    static constexpr Spelling kOperators[] = {
        {"**", Tok::kPow},  {"==", Tok::kEq},   {"<>", Tok::kNe},     {"!=", Tok::kNe},
        {"<=", Tok::kLe},   {">=", Tok::kGe},   {"(", Tok::kLParen},  {")", Tok::kRParen},
        {",", Tok::kComma}, {"=", Tok::kEq},    {"#", Tok::kNe},      {"!", Tok::kNot},
        {"<", Tok::kLt},    {">", Tok::kGt},    {"+", Tok::kPlus},    {"-", Tok::kMinus},
        {"*", Tok::kStar},  {"/", Tok::kSlash}, {"%", Tok::kPercent}, {"^", Tok::kPow},
    };
    for (const Spelling& op : kOperators) {
      if (src_.substr(i).starts_with(op.text)) return single(op.kind, op.text.size());
    }
    fail(i, "unexpected '" + std::string(1, c) + "'");
    return false;
  }

  bool lex_number(std::size_t i) {
    std::size_t j = i;
    while (j < src_.size() && is_digit(src_[j])) ++j;
    if (j < src_.size() && src_[j] == '.') {
      ++j;
      while (j < src_.size() && is_digit(src_[j])) ++j;
    }
    if (j < src_.size() && (src_[j] == 'e' || src_[j] == 'E')) {
      // The exponent is taken only when a digit follows the e and its optional sign. In "2e" the
      // number is 2 and the e becomes a name of its own, which the parser then refuses.
      std::size_t k = j + 1;
      if (k < src_.size() && (src_[k] == '+' || src_[k] == '-')) ++k;
      if (k < src_.size() && is_digit(src_[k])) {
        while (k < src_.size() && is_digit(src_[k])) ++k;
        j = k;
      }
    }
    tok_.text = src_.substr(i, j - i);
    if (!text_to_number(tok_.text, tok_.number)) {
      fail(i, "the number " + std::string(tok_.text) + " is beyond the range of a double");
      return false;
    }
    tok_.kind = Tok::kNumber;
    end_ = pos_ = j;
    return true;
  }

  // .T. .F. .OR. .AND. .NOT.
  bool lex_dotted(std::size_t i) {
    std::size_t j = i + 1;
    while (j < src_.size() && is_name_start(src_[j])) ++j;
    // A word counts only with its closing dot and only from the list below, which has .NULL. as
    // well; otherwise the problem is placed at the opening dot.
    std::string_view word = src_.substr(i + 1, j - i - 1);
    if (j < src_.size() && src_[j] == '.') {
      struct Dotted {
        std::string_view word;
        Tok kind;
      };
      static constexpr Dotted kDotted[] = {{"T", Tok::kTrue},  {"F", Tok::kFalse},
                                           {"OR", Tok::kOr},   {"AND", Tok::kAnd},
                                           {"NOT", Tok::kNot}, {"NULL", Tok::kNull}};
      for (const Dotted& d : kDotted) {
        if (same_without_case(word, d.word)) {
          tok_.kind = d.kind;
          end_ = pos_ = j + 1;
          return true;
        }
      }
    }
    fail(i, "unexpected '.'");
    return false;
  }

  // One operator of a precedence level: the token that spells it and the operation it adds.
  struct Binary {
    Tok token;
    Op op;
  };
  using Level = int (Parser::*)(int);

  // A left-associative run of operands joined by any of the operators: a op b op c is
  // (a op b) op c.
  int parse_left(int depth, Level operand, std::initializer_list<Binary> operators) {
    if (too_deep(depth)) return -1;
    int left = (this->*operand)(depth);
    // For a - b - c, left starts as a, becomes (a - b), and that node is then the left operand of
    // the second minus. Each round makes the tree one level deeper on its left side, so depth
    // grows with the length of the run and a very long one is refused too.
    for (;;) {
      if (left < 0) return -1;
      const Binary* found = nullptr;
      for (const Binary& b : operators) {
        if (b.token == tok_.kind) found = &b;
      }
      if (found == nullptr) return left;
      if (!advance()) return -1;
      int right = (this->*operand)(depth + 1);
      if (right < 0) return -1;
      left = add_op(found->op, {left, right});
      if (too_deep(++depth)) return -1;
    }
  }

  int parse_or(int depth) { return parse_left(depth, &Parser::parse_and, {{Tok::kOr, Op::kOr}}); }

  int parse_and(int depth) {
    return parse_left(depth, &Parser::parse_not, {{Tok::kAnd, Op::kAnd}});
  }

  // NOT binds looser than a comparison, so NOT a = b means NOT (a = b). The recursion accepts NOT
  // NOT a, but NOT cannot stand directly after a comparison operator, where a sum is expected.
  int parse_not(int depth) {
    if (too_deep(depth)) return -1;
    if (tok_.kind == Tok::kNot) {
      if (!advance()) return -1;
      int operand = parse_not(depth + 1);
      return operand < 0 ? -1 : add_op(Op::kNot, {operand});
    }
    return parse_comparison(depth);
  }

  // Comparisons chain to the left like sums: 3 > 2 > 1 is (3 > 2) > 1, and as TRUE compares as 1
  // against a number, the result is FALSE.
  int parse_comparison(int depth) {
    return parse_left(depth, &Parser::parse_sum,
                      {{Tok::kEq, Op::kEq},
                       {Tok::kNe, Op::kNe},
                       {Tok::kLt, Op::kLt},
                       {Tok::kLe, Op::kLe},
                       {Tok::kGt, Op::kGt},
                       {Tok::kGe, Op::kGe}});
  }

  int parse_sum(int depth) {
    return parse_left(depth, &Parser::parse_product,
                      {{Tok::kPlus, Op::kAdd}, {Tok::kMinus, Op::kSub}});
  }

  int parse_product(int depth) {
    return parse_left(depth, &Parser::parse_unary,
                      {{Tok::kStar, Op::kMul}, {Tok::kSlash, Op::kDiv}, {Tok::kPercent, Op::kMod}});
  }

  int parse_unary(int depth) {
    if (too_deep(depth)) return -1;
    // The sign is applied after the power, since its operand comes from parse_unary and then
    // parse_power: -2^2 is -(2^2), which is -4.
    if (tok_.kind == Tok::kMinus || tok_.kind == Tok::kPlus) {
      Op op = tok_.kind == Tok::kMinus ? Op::kNeg : Op::kPlus;
      if (!advance()) return -1;
      int operand = parse_unary(depth + 1);
      return operand < 0 ? -1 : add_op(op, {operand});
    }
    return parse_power(depth);
  }

  // The exponent is itself a unary expression, so `2^-1` is 0.5 and `2^3^2` is 2^9.
  int parse_power(int depth) {
    if (too_deep(depth)) return -1;
    int base = parse_primary(depth);
    // One return serves both cases: a failed base passes on its -1, and a base without a power
    // operator is the result itself.
    if (base < 0 || tok_.kind != Tok::kPow) return base;
    if (!advance()) return -1;
    int exponent = parse_unary(depth + 1);
    return exponent < 0 ? -1 : add_op(Op::kPow, {base, exponent});
  }

  int parse_primary(int depth) {
    if (too_deep(depth)) return -1;
    // A copy, because advance overwrites tok_ and the token's text and position are still needed
    // afterwards.
    Token t = tok_;
    switch (t.kind) {
      case Tok::kNumber:
      case Tok::kText:
      case Tok::kTrue:
      case Tok::kFalse: {
        Node n;
        n.op = t.kind == Tok::kNumber ? Op::kNumber
               : t.kind == Tok::kText ? Op::kText
                                      : Op::kLogical;
        n.text = std::string(t.text);
        // A text literal gets an empty value for now; compile fills it in once the nodes have
        // stopped moving.
        n.literal = t.kind == Tok::kNumber ? Value::of_number(t.number)
                    : t.kind == Tok::kText ? Value::of_text({})
                                           : Value::of_logical(t.kind == Tok::kTrue);
        if (!advance()) return -1;
        return add(std::move(n));
      }
      case Tok::kNull: {
        Node n;
        n.op = Op::kNull;
        n.literal = Value::missing(Missing::kDeliberate);
        if (!advance()) return -1;
        return add(std::move(n));
      }
      case Tok::kLParen: {
        if (!advance()) return -1;
        // Parentheses leave no node behind, and the inner index is returned as it is. Counting
        // them in depth is what limits how far they can nest.
        int inner = parse_or(depth + 1);
        if (inner < 0) return -1;
        // When the source ends first, the problem is placed at the opening parenthesis, which is
        // more useful than the end of the text.
        if (tok_.kind != Tok::kRParen) {
          return tok_.kind == Tok::kEnd ? fail(t.pos, "the parenthesis is not closed")
                                        : unexpected();
        }
        if (!advance()) return -1;
        return inner;
      }
      case Tok::kName:
      case Tok::kQuotedName: {
        if (!advance()) return -1;
        // A name is a call only when a parenthesis follows, so a column may share a function's
        // name. A name in backquotes is taken as a column even then.
        if (t.kind == Tok::kName && tok_.kind == Tok::kLParen) return parse_call(t, depth);
        return column(t);
      }
      default:
        return unexpected();
    }
  }

  int parse_call(const Token& name, int depth) {
    // The rows of the name are one function: its arity is theirs together, and COUNT's
    // row of kCountAll is the one of the argument `*`.
    const FunctionRow* f = nullptr;
    const FunctionRow* star = nullptr;
    int min_args = 0, max_args = 0;
    // All rows are scanned, not just up to the first match, because one name may have several
    // rows. The smallest min_args and the largest max_args over them give the range that the error
    // message states.
    for (const FunctionRow& candidate : kFunctions) {
      if (!same_without_case(candidate.name, name.text)) continue;
      if (candidate.op == Op::kCountAll) {
        star = &candidate;
        continue;
      }
      min_args = f == nullptr ? candidate.min_args : std::min(min_args, candidate.min_args);
      max_args = f == nullptr ? candidate.max_args : std::max(max_args, candidate.max_args);
      if (f == nullptr) f = &candidate;
    }
    if (f == nullptr) return fail(name.pos, "unknown function " + std::string(name.text));
    Node n;
    n.op = f->op;
    n.position = name.pos;
    if (!advance()) return -1;  // past '('
    // Where the arguments start, so that a wrong order for DATE can be reported at the argument
    // and not at the function's name.
    std::size_t at[3] = {};
    // A star is accepted only as the sole argument, and only for a name that has a kCountAll row.
    // The node gets no operands, so it can be added without the depth check.
    if (star != nullptr && tok_.kind == Tok::kStar) {
      if (!advance()) return -1;
      if (tok_.kind != Tok::kRParen) return unexpected();
      if (!advance()) return -1;
      n.op = star->op;
      return add(std::move(n));
    }
    if (tok_.kind != Tok::kRParen) {
      for (;;) {
        // Arguments beyond the third are parsed and counted but not stored, so the message below
        // can name the true count without writing past the arrays.
        if (n.arg_count < 3) at[n.arg_count] = tok_.pos;
        int a = parse_or(depth + 1);
        if (a < 0) return -1;
        if (n.arg_count < 3) n.arg[n.arg_count] = a;
        ++n.arg_count;
        if (tok_.kind != Tok::kComma) break;
        if (!advance()) return -1;
      }
    }
    if (tok_.kind != Tok::kRParen) return unexpected();
    if (n.arg_count < min_args || n.arg_count > max_args) {
      // "1", "2 or 3", "1, 2 or 3".
      std::string want = std::to_string(min_args);
      for (int k = min_args + 1; k < max_args; ++k) want += ", " + std::to_string(k);
      if (max_args != min_args) want += " or " + std::to_string(max_args);
      return fail(name.pos, std::string(f->name) + " takes " + want + " argument" +
                                (max_args == 1 ? "" : "s") + ", not " +
                                std::to_string(n.arg_count));
    }
    // The row of this many arguments.
    for (const FunctionRow* r = f; r < std::end(kFunctions); ++r) {
      // The operation may depend on the number of arguments, so n.op, set from the first row of
      // the name, is replaced by that of the row whose range holds the count.
      if (r->op != Op::kCountAll && same_without_case(r->name, f->name) &&
          n.arg_count >= r->min_args && n.arg_count <= r->max_args) {
        n.op = r->op;
        break;
      }
    }
    if (n.op == Op::kDate && n.arg_count == 2) {
      const Node& order = nodes_[static_cast<std::size_t>(n.arg[1])];
      DateOrder unused;
      // An order written as a literal is checked once here, at compile time. One that is computed
      // can only be checked per row, where a wrong order gives a missing value instead of a
      // problem.
      if (order.op == Op::kText && !date_order(order.text, unused)) {
        return fail(at[1], "DATE's order is 'DMY' or 'MDY', not '" + order.text + "'");
      }
    }
    if (!advance()) return -1;
    return add_nested(std::move(n));
  }

  int column(const Token& name) {
    int found = -1;
    std::string matches;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      // Case is ignored and an exact spelling gets no preference, so with columns "Name" and
      // "name" either spelling is reported as matching more than one.
      if (!same_without_case(columns_[i], name.text)) continue;
      if (found >= 0) {
        return fail(name.pos, "the name " + column_reference(name.text) +
                                  " matches more than one column: " + matches + ", " +
                                  column_reference(columns_[i]));
      }
      found = static_cast<int>(i);
      matches = column_reference(columns_[i]);
    }
    if (found < 0 && unresolved_ != nullptr) {
      // Taken as a column after the given ones, the same for every spelling of the name.
      std::size_t k = 0;
      while (k < unresolved_->size() && !same_without_case((*unresolved_)[k], name.text)) ++k;
      if (k == unresolved_->size()) unresolved_->emplace_back(name.text);
      // With 3 given columns, the second unknown name gets index 3 + 1 = 4. The cells of a row
      // must then hold a value for it at that place, after those of the given columns.
      found = static_cast<int>(columns_.size() + k);
    }
    if (found < 0) {
      // A table of thousands of columns is listed by its first ones.
      constexpr std::size_t kListed = 30;
      std::string list;
      for (std::size_t i = 0; i < columns_.size() && i < kListed; ++i) {
        list += (i == 0 ? "" : ", ") + column_reference(columns_[i]);
      }
      if (columns_.size() > kListed) {
        list += " and " + std::to_string(columns_.size() - kListed) + " more";
      }
      return fail(name.pos,
                  "no column named " + column_reference(name.text) + "; the columns are: " + list);
    }
    // Keeps the list of used columns free of duplicates and in the order of first use, while each
    // mention still gets a node of its own.
    bool seen = false;
    for (int u : used_) seen = seen || u == found;
    if (!seen) used_.push_back(found);
    Node n;
    n.op = Op::kColumn;
    n.column = found;
    n.position = name.pos;
    return add(std::move(n));
  }

  // The source and the lists below belong to the caller of compile, so a parser is good only for
  // the length of that call.
  std::string_view src_;
  const std::vector<std::string>& columns_;
  std::vector<Node>& nodes_;
  std::vector<int>& used_;
  ExpressionProblem& problem_;
  std::vector<std::string>* unresolved_;
  Token tok_;
  std::size_t pos_ = 0;  // where the next token starts looking
  std::size_t end_ = 0;  // the end of the current token
};

// Numbers the aggregates of a parsed tree in the order they are written and checks where
// they stand: none inside another, and when there are any, every column inside one.
class AggregateCheck {
 public:
  AggregateCheck(std::vector<Node>& nodes, std::vector<int>& aggregates)
      : nodes_(nodes), aggregates_(aggregates) {}

  // False with the problem at the earliest offending position.
  bool run(int root, ExpressionProblem& problem) {
    walk(root, nullptr);
    // Fixes the number k of each aggregate by where it is written. The methods that take k, and
    // the array given to combine, count in this order.
    std::sort(aggregates_.begin(), aggregates_.end(), [&](int a, int b) {
      return nodes_[static_cast<std::size_t>(a)].position <
             nodes_[static_cast<std::size_t>(b)].position;
    });
    for (std::size_t k = 0; k < aggregates_.size(); ++k) {
      // An aggregate has no column of its own, so the field holds its place among the aggregates,
      // which the evaluator uses to pick its value.
      nodes_[static_cast<std::size_t>(aggregates_[k])].column = static_cast<int>(k);
    }
    // Nesting is reported ahead of a column outside, even when that column is written earlier.
    if (nested_ != nullptr) {
      const Node* outer = nested_in_;
      problem.position = nested_->position;
      problem.message = std::string(expression_function_name(nested_->op)) + " inside " +
                        std::string(expression_function_name(outer->op)) +
                        ": aggregates do not nest";
      return false;
    }
    // Without an aggregate the expression is evaluated row by row and its columns may stand
    // anywhere.
    if (!aggregates_.empty() && outside_ != nullptr) {
      problem.position = outside_->position;
      problem.message =
          "not inside an aggregate: with an aggregate in the expression, every "
          "column must stand inside one";
      return false;
    }
    return true;
  }

 private:
  // Visits the tree with the nearest enclosing aggregate passed down, or null outside of them. The
  // pointers kept to nodes stay valid because nothing is added to the list during the check.
  void walk(int index, const Node* inside) {
    Node& n = nodes_[static_cast<std::size_t>(index)];
    if (is_aggregate(n.op)) {
      aggregates_.push_back(index);
      // Tested before inside is set to this node, since otherwise an aggregate would count as
      // standing inside itself.
      if (inside != nullptr && (nested_ == nullptr || n.position < nested_->position)) {
        nested_ = &n;
        nested_in_ = inside;
      }
      inside = &n;
    } else if (n.op == Op::kColumn && inside == nullptr &&
               (outside_ == nullptr || n.position < outside_->position)) {
      outside_ = &n;
    }
    for (int i = 0; i < n.arg_count && i < 3; ++i) walk(n.arg[i], inside);
  }

  std::vector<Node>& nodes_;
  std::vector<int>& aggregates_;
  const Node* nested_ = nullptr;  // the earliest aggregate inside another
  const Node* nested_in_ = nullptr;
  const Node* outside_ = nullptr;  // the earliest column outside every aggregate
};

// The missing value of an operation with a missing operand (a or b): a deliberate gap
// wins, so that an operation on NULL gives NULL whatever else is missing.
const Value& missing_of(const Value& a, const Value& b) {
  // At least one of the two must be missing. With a failed division in a and a NULL in b the
  // result is b; when both are deliberate, or neither is, it is a. The result refers to one of the
  // arguments, which the function step uses to see which one won.
  if (a.kind != Value::kMissing) return b;
  if (b.kind == Value::kMissing && is_deliberate_gap(b.why) && !is_deliberate_gap(a.why)) return b;
  return a;
}

Value finite_number(double n) {
  // Catches an overflow such as 1e308 * 10 and a result that is no number, such as a negative base
  // to a fractional power, so neither infinity nor NaN goes on into later operations.
  return std::isfinite(n) ? Value::of_number(n) : Value::missing(Missing::kOutOfRange);
}

// A count or position argument: truncated towards zero, clamped to 0..limit.
std::size_t count_in(double n, std::size_t limit) {
  // Written as a negation so that NaN, for which each comparison is false, also gives 0.
  if (!(n > 0)) return 0;
  double t = std::trunc(n);
  // The limit is compared as a double first, because converting a double too large for the integer
  // type is undefined. 2.9 becomes 2, and 1e30 becomes the limit.
  return t >= static_cast<double>(limit) ? limit : static_cast<std::size_t>(t);
}

// A part of a date as YEAR, MONTH, DAY and the other date functions give it.
double date_part(DatePart part, const DateTime& d) {
  switch (part) {
    case DatePart::kYear:
      return civil_date(d).year;
    case DatePart::kMonth:
      return civil_date(d).month;
    case DatePart::kDay:
      return civil_date(d).day;
    case DatePart::kQuarter:
      return date_quarter(d);
    case DatePart::kWeekday:
      return date_weekday(d);
    case DatePart::kWeek:
      return date_iso_week(d);
    case DatePart::kHour:
      return date_hour(d);
    // Leaves the switch for the return below it, so that the function ends with a value on each
    // path.
    case DatePart::kDays:
      break;
  }
  return date_days(d);
}

// DATE's order argument: 'DMY' or 'MDY', in any case.
bool date_order(std::string_view text, DateOrder& order) {
  if (same_without_case(text, "DMY")) {
    order = DateOrder::kDayMonthYear;
  } else if (same_without_case(text, "MDY")) {
    order = DateOrder::kMonthDayYear;
  } else {
    return false;
  }
  return true;
}

// Whether a number is whole and small enough for a date's part.
bool whole_part(double n) { return std::trunc(n) == n && std::fabs(n) < 1e9; }

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Gives -1, 0 or 1 for two values that are not missing. They are taken by value because they may
// be converted here, and the node lends the buffer for a number that has to become a text.
int compare_values(Value a, Value b, Node& n) {
  if (a.kind == Value::kLogical) a = Value::of_number(a.logical ? 1 : 0);
  if (b.kind == Value::kLogical) b = Value::of_number(b.logical ? 1 : 0);
  if (a.kind != b.kind) {
    // A number and a text: as numbers when the text converts, else as texts.
    Value& text = a.kind == Value::kText ? a : b;
    Value& number = a.kind == Value::kText ? b : a;
    double converted;
    // The text "10" against the number 9 compares as 10 > 9, while the two texts "10" and "9" are
    // compared byte by byte further down, where "10" comes first.
    if (text_to_number(text.text, converted)) {
      text = Value::of_number(converted);
    } else {
      number = Value::of_text(number_text(number.number, n.number));
    }
  }
  if (a.kind == Value::kNumber) return a.number < b.number ? -1 : a.number > b.number ? 1 : 0;
  int c = a.text.compare(b.text);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

}  // namespace

// Defaulted here and not in the class, because destroying and moving the list of nodes needs the
// complete Node, which is defined in this file.
Expression::Expression() = default;
Expression::~Expression() = default;
Expression::Expression(Expression&&) noexcept = default;
Expression& Expression::operator=(Expression&&) noexcept = default;

bool Expression::compile(std::string_view text, const std::vector<std::string>& columns,
                         ExpressionProblem& problem, std::vector<std::string>* unresolved) {
  // Everything from an earlier compile is cleared first, so one object can be compiled again.
  // After a failure root_ is -1 and the expression must not be evaluated.
  nodes_.clear();
  columns_.clear();
  problem = {};
  aggregates_.clear();
  aggregate_values_ = nullptr;
  only_column_ = -1;
  Parser parser(text, columns, nodes_, columns_, problem, unresolved);
  root_ = parser.parse();
  // The placement check needs a complete tree, so it runs only after a successful parse. It
  // numbers the aggregates before it can fail, which is why the position of the first one is also
  // set for a misplaced aggregate.
  bool placed = root_ >= 0 && AggregateCheck(nodes_, aggregates_).run(root_, problem);
  if (!aggregates_.empty()) {
    aggregate_position_ = nodes_[static_cast<std::size_t>(aggregates_[0])].position;
  }
  if (!placed) {
    root_ = -1;
    return false;
  }
  for (Node& n : nodes_) {
    // Done after parsing, when nodes_ no longer grows and the node's own string keeps its address.
    if (n.op == Op::kText) n.literal = Value::of_text(n.text);
  }
  // Each run of `+` is evaluated at its top: the operands left to right, the texts joined
  // once into the top's buffer.
  std::vector<bool> inner(nodes_.size(), false);
  for (const Node& n : nodes_) {
    // Only a left operand is marked: in a + (b + c) the right sum stays a run of its own, because
    // joining it into the outer one could change the result when texts and numbers are mixed.
    if (n.op == Op::kAdd && nodes_[static_cast<std::size_t>(n.arg[0])].op == Op::kAdd) {
      inner[static_cast<std::size_t>(n.arg[0])] = true;
    }
  }
  for (std::size_t i = 0; i < nodes_.size(); ++i) {
    if (nodes_[i].op != Op::kAdd || inner[i]) continue;
    std::vector<int> operands;
    int at = static_cast<int>(i);
    // For a + b + c the walk goes down the left side and gathers c, b and then a, so the list is
    // stored in reverse to get the operands in written order.
    while (nodes_[static_cast<std::size_t>(at)].op == Op::kAdd) {
      operands.push_back(nodes_[static_cast<std::size_t>(at)].arg[1]);
      at = nodes_[static_cast<std::size_t>(at)].arg[0];
    }
    operands.push_back(at);
    nodes_[i].join.assign(operands.rbegin(), operands.rend());
    nodes_[i].joined.resize(operands.size());
  }
  only_column_ = -1;
  // An expression that is nothing but one column is marked with that column's index; for any other
  // it stays -1.
  if (root_ >= 0 && nodes_[static_cast<std::size_t>(root_)].op == Op::kColumn)
    only_column_ = nodes_[static_cast<std::size_t>(root_)].column;
  return true;
}

Value Expression::evaluate_tree(const Value* cells) {
  cells_ = cells;
  // Outside of combine an aggregate has no value, and this makes its step return a missing one
  // instead of reading the results of an earlier call.
  aggregate_values_ = nullptr;
  return eval(root_);
}

ExpressionOp Expression::aggregate_op(std::size_t k) const {
  return nodes_[static_cast<std::size_t>(aggregates_[k])].op;
}

Value Expression::aggregate_argument(std::size_t k, const Value* cells) {
  const Node& n = nodes_[static_cast<std::size_t>(aggregates_[k])];
  // The star form has no argument to evaluate, so each row yields a value that is not missing.
  if (n.op == Op::kCountAll) return Value::of_logical(true);
  cells_ = cells;
  return eval(n.arg[0]);
}

Value Expression::combine(const Value* aggregates) {
  // No row is needed: the placement check leaves no column outside an aggregate, and an
  // aggregate's step returns its given value without evaluating its argument. This holds only for
  // an expression that has aggregates. The array must hold one value per aggregate, in the order
  // of their numbers.
  cells_ = nullptr;
  aggregate_values_ = aggregates;
  return eval(root_);
}

// The evaluator's table: for each operation the step that gives a node's value, over the
// values of its operands or arguments.
struct ExpressionEvaluation {
  using Step = Value (*)(Expression&, Node&);

  static Value literal(Expression&, Node& n) { return n.literal; }
  static Value column(Expression& e, Node& n) { return e.cells_[n.column]; }
  // An aggregate's value is given, once its category's rows are aggregated, to combine.
  static Value aggregate(Expression& e, Node& n) {
    return e.aggregate_values_ != nullptr ? e.aggregate_values_[n.column]
                                          : Value::missing(Missing::kNoValue);
  }
  static Value join(Expression& e, Node& n) { return e.join(n); }

  static Value negation(Expression& e, Node& n) {
    Value v = e.eval(n.arg[0]);
    // A missing operand is passed on with its reason, so NOT of a missing value is missing and not
    // TRUE.
    return v.kind == Value::kMissing ? v : Value::of_logical(!value_truth(v));
  }

  template <Op op>
  static Value sign(Expression& e, Node& n) {
    // Both signs convert their operand, so a unary plus also turns the text "5" into the number 5.
    Value v = value_number(e.eval(n.arg[0]));
    if (v.kind == Value::kMissing) return v;
    return Value::of_number(op == Op::kNeg ? -v.number : v.number);
  }

  // Both operands are evaluated; a missing one is the result.
  template <Op op>
  static Value binary(Expression& e, Node& n) {
    Value a = e.eval(n.arg[0]);
    Value b = e.eval(n.arg[1]);
    // This comes before the logical operators, so they do not decide early: FALSE AND NULL is
    // missing, not FALSE.
    if (a.kind == Value::kMissing || b.kind == Value::kMissing) return missing_of(a, b);
    if constexpr (op == Op::kOr) {
      return Value::of_logical(value_truth(a) || value_truth(b));
    } else if constexpr (op == Op::kAnd) {
      return Value::of_logical(value_truth(a) && value_truth(b));
    } else if constexpr (op == Op::kEq || op == Op::kNe || op == Op::kLt || op == Op::kLe ||
                         op == Op::kGt || op == Op::kGe) {
      int c = compare_values(a, b, n);
      return Value::of_logical(op == Op::kEq   ? c == 0
                               : op == Op::kNe ? c != 0
                               : op == Op::kLt ? c < 0
                               : op == Op::kLe ? c <= 0
                               : op == Op::kGt ? c > 0
                                               : c >= 0);
    } else {
      a = value_number(a);
      b = value_number(b);
      if (a.kind == Value::kMissing) return a;
      if (b.kind == Value::kMissing) return b;
      if constexpr (op == Op::kSub) {
        return finite_number(a.number - b.number);
      } else if constexpr (op == Op::kMul) {
        return finite_number(a.number * b.number);
      } else if constexpr (op == Op::kDiv) {
        // Tested ahead of the division, so that the gap is marked as a division by zero and not as
        // a result out of range.
        if (b.number == 0) return Value::missing(Missing::kDivision);
        return finite_number(a.number / b.number);
      } else if constexpr (op == Op::kMod) {
        if (b.number == 0) return Value::missing(Missing::kDivision);
        // The remainder takes the sign of the left operand: -7 % 3 is -1.
        return finite_number(std::fmod(a.number, b.number));
      } else {
        static_assert(op == Op::kPow, "an operator without its rule");
        return finite_number(std::pow(a.number, b.number));
      }
    }
  }

  // Only the chosen branch is evaluated.
  static Value iif(Expression& e, Node& n) {
    Value c = e.eval(n.arg[0]);
    if (c.kind == Value::kMissing) return c;
    // The branch not taken cannot spoil the result: with the condition x = 0 and the branches 0
    // and 1 / x, a zero x gives 0 and the division is not carried out.
    return e.eval(n.arg[value_truth(c) ? 1 : 2]);
  }

  // A function of its arguments, evaluated in order. With an argument missing the rest are
  // evaluated still, since a NULL among them makes the result NULL.
  template <Op op>
  static Value function(Expression& e, Node& n) {
    Value args[3];
    const Value* missing = nullptr;
    for (int i = 0; i < n.arg_count; ++i) {
      args[i] = e.eval(n.arg[i]);
      // The addresses tell which of the two gaps missing_of chose, and the pointer moves only when
      // it is the new one. After a failed division a NULL argument takes over; after a NULL a
      // failed division does not.
      if (args[i].kind == Value::kMissing &&
          (missing == nullptr || &missing_of(*missing, args[i]) != missing)) {
        missing = &args[i];
      }
    }
    if (missing != nullptr) return *missing;
    return apply<op>(n, args);
  }

  // The argument as a text, or as a number (false when it is none).
  static std::string_view text(Node& n, const Value* args, int i) {
    // The node has a single buffer for a number's text, so the view from one call may not outlast
    // the next. DATE is done with its order before it asks for its first argument.
    return value_text(args[i], n.number);
  }
  static bool number(const Value* args, int i, double& out) {
    Value v = value_number(args[i]);
    if (v.kind == Value::kMissing) return false;
    out = v.number;
    return true;
  }

  template <Op op>
  static Value apply(Node& n, const Value* args) {
    const Value not_a_number = Value::missing(Missing::kNotANumber);
    if constexpr (op == Op::kUpper || op == Op::kLower) {
      std::string_view t = text(n, args, 0);
      // The result is built in the node's own string, so the argument, which may be a cell of the
      // row, is not changed.
      n.text.assign(t);
      for (char& c : n.text) c = op == Op::kUpper ? ascii_upper(c) : ascii_lower(c);
      return Value::of_text(n.text);
    } else if constexpr (op == Op::kTrim) {
      std::string_view t = text(n, args, 0);
      while (!t.empty() && is_blank(t.front())) t.remove_prefix(1);
      while (!t.empty() && is_blank(t.back())) t.remove_suffix(1);
      return Value::of_text(t);
    } else if constexpr (op == Op::kLen) {
      // Counts bytes, so a letter that takes two bytes in UTF-8 adds 2. The functions that cut a
      // text count in the same way.
      return Value::of_number(static_cast<double>(text(n, args, 0).size()));
    } else if constexpr (op == Op::kLeft || op == Op::kRight) {
      double count;
      if (!number(args, 1, count)) return not_a_number;
      std::string_view t = text(n, args, 0);
      // The clamp to the length keeps both forms in range: for "abc" and 5, k is 3, and t.size() -
      // k is 0 instead of wrapping around.
      std::size_t k = count_in(count, t.size());
      return Value::of_text(op == Op::kLeft ? t.substr(0, k) : t.substr(t.size() - k));
    } else if constexpr (op == Op::kSubstr) {
      double start, length = 0;
      if (!number(args, 1, start) || (n.arg_count == 3 && !number(args, 2, length)))
        return not_a_number;
      std::string_view t = text(n, args, 0);
      // Positions start at 1, and 0 or less is taken as 1. For "hello" from 2 with length 3, from
      // becomes 1, four bytes remain and "ell" is cut. A start of 9 is clamped to 6, so from is 5
      // and the result is empty.
      std::size_t from = count_in(start, t.size() + 1);
      from = from == 0 ? 0 : from - 1;
      std::size_t rest = t.size() - from;
      return Value::of_text(t.substr(from, n.arg_count == 3 ? count_in(length, rest) : rest));
    } else if constexpr (op == Op::kStr) {
      double v, decimals = 0;
      if (!number(args, 0, v) || (n.arg_count == 2 && !number(args, 1, decimals)))
        return not_a_number;
      if (n.arg_count == 1) {
        n.text.assign(number_text(v, n.number));
        return Value::of_text(n.text);
      }
      // At most 100 decimals: %.100f of the largest double fits in 512 bytes.
      int d = static_cast<int>(count_in(decimals, 100));
      n.text.resize(512);
      int written = std::snprintf(n.text.data(), n.text.size(), "%.*f", d, v);
      n.text.resize(written > 0 ? static_cast<std::size_t>(written) : 0);
      return Value::of_text(n.text);
    } else if constexpr (op == Op::kVal) {
      // Returns the conversion itself, so a text that is no number keeps the reason that
      // value_number gives.
      return value_number(args[0]);
    } else if constexpr (op == Op::kAbs || op == Op::kInt) {
      double v;
      if (!number(args, 0, v)) return not_a_number;
      return Value::of_number(op == Op::kAbs ? std::fabs(v) : std::trunc(v));
    } else if constexpr (op == Op::kRound) {
      double v, decimals = 0;
      if (!number(args, 0, v) || (n.arg_count == 2 && !number(args, 1, decimals)))
        return not_a_number;
      double d = std::trunc(decimals);
      // Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
      if (d == 0) return Value::of_number(std::round(v));
      // For 3.14159 and 2 the scale is 100, and 314.159 rounds to 314 and then 3.14. Negative
      // decimals round to tens and hundreds: 1234 with -2 is scaled to 12.34 and comes back as
      // 1200.
      double scale = std::pow(10.0, d);
      // Beyond the range of a double the rounding changes nothing (many decimals) or
      // leaves 0 (a power of ten larger than any number).
      if (!std::isfinite(v * scale)) return Value::of_number(v);
      if (scale == 0) return Value::of_number(0);
      return finite_number(std::round(v * scale) / scale);
    } else if constexpr (op == Op::kMin || op == Op::kMax) {
      double a, b;
      if (!number(args, 0, a) || !number(args, 1, b)) return not_a_number;
      return Value::of_number(op == Op::kMin ? (b < a ? b : a) : (b > a ? b : a));
    } else if constexpr (is_date_part(op)) {
      DateTime d;
      // No order can be given here, so a text like "05/01/2024" is a bad date, while eight digits
      // in a row are accepted.
      if (!read_date(text(n, args, 0), d, DateOrder::kNone, true))
        return Value::missing(Missing::kBadDate);
      return Value::of_number(date_part(date_part_of(op), d));
    } else {
      static_assert(op == Op::kDate, "a function without its rule");
      DateTime d;
      if (n.arg_count == 3) {
        double y, m, day;
        if (!number(args, 0, y) || !number(args, 1, m) || !number(args, 2, day))
          return not_a_number;
        // Checked before the casts below, since a huge double does not fit the integer type and a
        // part such as 1.5 should be refused, not cut to 1.
        if (!whole_part(y) || !whole_part(m) || !whole_part(day) ||
            !date_from_parts(static_cast<std::int64_t>(y), static_cast<std::int64_t>(m),
                             static_cast<std::int64_t>(day), d)) {
          return Value::missing(Missing::kBadDate);
        }
      } else {
        DateOrder order = DateOrder::kNone;
        if (n.arg_count == 2 && !date_order(text(n, args, 1), order)) {
          return Value::missing(Missing::kBadDate);
        }
        if (!read_date(text(n, args, 0), d, order, true)) return Value::missing(Missing::kBadDate);
      }
      char buffer[kDateTextSize];
      // The buffer ends with this block, so the text is moved into the node's string before it is
      // returned.
      n.text.assign(date_text(d, buffer));
      return Value::of_text(n.text);
    }
  }
};

namespace {

using Evaluation = ExpressionEvaluation;

// The steps, and which operations have one (a flag, since a sanitizer build does not
// compare function pointers at compile time).
struct EvaluationTable {
  std::array<Evaluation::Step, kExpressionOpCount> steps{};
  std::array<bool, kExpressionOpCount> set{};
};

// Built at compile time and indexed by operation, so the order of the entries does not matter and
// evaluating a node costs one lookup and one call.
constexpr EvaluationTable kEvaluation = [] {
  EvaluationTable table;
  auto set = [&](Op op, Evaluation::Step step) {
    table.steps[op_index(op)] = step;
    table.set[op_index(op)] = true;
  };
  for (Op op : {Op::kNumber, Op::kText, Op::kLogical, Op::kNull}) set(op, &Evaluation::literal);
  set(Op::kColumn, &Evaluation::column);
  set(Op::kOr, &Evaluation::binary<Op::kOr>);
  set(Op::kAnd, &Evaluation::binary<Op::kAnd>);
  set(Op::kNot, &Evaluation::negation);
  set(Op::kEq, &Evaluation::binary<Op::kEq>);
  set(Op::kNe, &Evaluation::binary<Op::kNe>);
  set(Op::kLt, &Evaluation::binary<Op::kLt>);
  set(Op::kLe, &Evaluation::binary<Op::kLe>);
  set(Op::kGt, &Evaluation::binary<Op::kGt>);
  set(Op::kGe, &Evaluation::binary<Op::kGe>);
  // Every `+` is the top of its run, or inside one and never evaluated alone.
  set(Op::kAdd, &Evaluation::join);
  set(Op::kSub, &Evaluation::binary<Op::kSub>);
  set(Op::kMul, &Evaluation::binary<Op::kMul>);
  set(Op::kDiv, &Evaluation::binary<Op::kDiv>);
  set(Op::kMod, &Evaluation::binary<Op::kMod>);
  set(Op::kNeg, &Evaluation::sign<Op::kNeg>);
  set(Op::kPlus, &Evaluation::sign<Op::kPlus>);
  set(Op::kPow, &Evaluation::binary<Op::kPow>);
  set(Op::kUpper, &Evaluation::function<Op::kUpper>);
  set(Op::kLower, &Evaluation::function<Op::kLower>);
  set(Op::kTrim, &Evaluation::function<Op::kTrim>);
  set(Op::kLen, &Evaluation::function<Op::kLen>);
  set(Op::kLeft, &Evaluation::function<Op::kLeft>);
  set(Op::kRight, &Evaluation::function<Op::kRight>);
  set(Op::kSubstr, &Evaluation::function<Op::kSubstr>);
  set(Op::kStr, &Evaluation::function<Op::kStr>);
  set(Op::kVal, &Evaluation::function<Op::kVal>);
  set(Op::kAbs, &Evaluation::function<Op::kAbs>);
  set(Op::kInt, &Evaluation::function<Op::kInt>);
  set(Op::kRound, &Evaluation::function<Op::kRound>);
  set(Op::kMin, &Evaluation::function<Op::kMin>);
  set(Op::kMax, &Evaluation::function<Op::kMax>);
  set(Op::kIif, &Evaluation::iif);
  set(Op::kYear, &Evaluation::function<Op::kYear>);
  set(Op::kMonth, &Evaluation::function<Op::kMonth>);
  set(Op::kDay, &Evaluation::function<Op::kDay>);
  set(Op::kDate, &Evaluation::function<Op::kDate>);
  set(Op::kQuarter, &Evaluation::function<Op::kQuarter>);
  set(Op::kWeekday, &Evaluation::function<Op::kWeekday>);
  set(Op::kWeek, &Evaluation::function<Op::kWeek>);
  set(Op::kHour, &Evaluation::function<Op::kHour>);
  set(Op::kDays, &Evaluation::function<Op::kDays>);
  // Aggregates share one step and are taken from the function table, so a new aggregate row there
  // needs no entry here.
  for (const FunctionRow& f : kFunctions) {
    if (f.kind == FunctionKind::kAggregate) set(f.op, &Evaluation::aggregate);
  }
  return table;
}();

constexpr bool every_operation_evaluated() {
  for (bool set : kEvaluation.set) {
    if (!set) return false;
  }
  return true;
}
// An operation added without a step stops the build here, where it would otherwise be a call
// through a null pointer.
static_assert(every_operation_evaluated(), "an operation without its step in the evaluator");

}  // namespace

Value Expression::eval(int index) {
  // The index must be that of a node, so the expression has to be compiled successfully first. The
  // steps call back into eval for their operands, and the depth limit of the parser bounds that
  // recursion.
  Node& n = nodes_[static_cast<std::size_t>(index)];
  return kEvaluation.steps[op_index(n.op)](*this, n);
}

// A run a + b + c ..., as (a + b) + c would give it: texts joined, anything else added
// as numbers, the first NULL operand the result, else the first missing one from the left. A run of
// texts is joined once, into this node's buffer, and a join longer than kMaxTextSize is missing
// before it is built; a single text is passed on as it is.
Value Expression::join(Node& n) {
  // All operands are evaluated before any is added, because a NULL at the far end still decides
  // the result over an earlier gap.
  for (std::size_t i = 0; i < n.join.size(); ++i) n.joined[i] = eval(n.join[i]);
  // An operation on NULL gives NULL whatever else is missing.
  for (const Value& v : n.joined) {
    if (v.kind == Value::kMissing && is_deliberate_gap(v.why)) return v;
  }
  std::size_t first = 0;  // the run of texts is joined[first..i)
  std::size_t size = 0;
  Value sum;
  // The texts joined[first..end) as one value.
  auto joined = [&](std::size_t end) {
    // A run of one text is returned without a copy. For a longer one the size is checked before
    // any memory is reserved.
    if (end - first == 1) return n.joined[first];
    if (size > kMaxTextSize) return Value::missing(Missing::kTooLong);
    n.text.clear();
    n.text.reserve(size);
    for (std::size_t k = first; k < end; ++k) n.text.append(n.joined[k].text);
    return Value::of_text(n.text);
  };
  // For "1" + "2" + 3 the two texts are joined to "12" when the number is met, and the sum is 15.
  // For 3 + "1" + "2" the sum is a number from the start, so both texts are added as numbers and
  // the result is 6.
  for (std::size_t i = 0; i < n.joined.size(); ++i) {
    const Value& b = n.joined[i];
    if (i == 0) {
      sum = b;
      size = b.kind == Value::kText ? b.text.size() : 0;
      continue;
    }
    // Reached when the first operand is missing or a sum so far went out of range; the gap
    // furthest to the left is the one returned.
    if (sum.kind == Value::kMissing) return sum;
    // While only texts have been seen, sum stays the first of them and stands for the whole run;
    // just the length is added up until the run has to be joined.
    if (sum.kind == Value::kText && b.kind == Value::kText) {
      size += b.text.size();
      continue;
    }
    if (b.kind == Value::kMissing) {
      // A run of texts that is already too long lies to the left of this missing operand, so its
      // reason is given first.
      return sum.kind == Value::kText && size > kMaxTextSize ? Value::missing(Missing::kTooLong)
                                                             : b;
    }
    // The run ends at the first operand that is not a text. If it was too long, sum is now missing
    // and the conversion below hands that gap on.
    if (sum.kind == Value::kText) sum = joined(i);
    Value x = value_number(sum);
    if (x.kind == Value::kMissing) return x;
    Value y = value_number(b);
    if (y.kind == Value::kMissing) return y;
    sum = finite_number(x.number + y.number);
    first = i + 1;
  }
  // Still a text here means that all operands were texts, and they are joined in one go.
  return sum.kind == Value::kText ? joined(n.joined.size()) : sum;
}

ExpressionNodeView Expression::node(int index) const {
  const Node& n = nodes_[static_cast<std::size_t>(index)];
  ExpressionNodeView v;
  v.op = n.op;
  v.arg_count = n.arg_count;
  // Places beyond the node's arguments hold -1, so a reader of the view should go by arg_count.
  for (int i = 0; i < 3; ++i) v.args[i] = n.arg[i];
  v.number = n.literal.number;
  // For a text literal this is its contents; a function that builds a text leaves there what its
  // last evaluation gave.
  v.text = n.text;
  v.logical = n.literal.logical;
  v.column = n.column;
  return v;
}

std::string column_reference(std::string_view column) {
  // A name is left bare only when the lexer would read it back as a plain name. "unit price" and
  // "or" get backquotes, the first for its space and the second because it is a reserved word in
  // any case.
  bool plain = !column.empty() && is_name_start(column[0]);
  for (char c : column) plain = plain && is_name_char(c);
  for (std::string_view word : {"OR", "AND", "NOT", "TRUE", "FALSE", "NULL"}) {
    plain = plain && !same_without_case(column, word);
  }
  if (plain) return std::string(column);
  return "`" + std::string(column) + "`";
}

}  // namespace data
