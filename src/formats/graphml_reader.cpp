// GraphML through libxml2's SAX parser. igraph's reader folds nodes given twice into one, makes
// a node of every id an edge names, keeps "&" in attribute values as "&#38;" and gives an
// edge that leaves its weight out and one whose weight is NaN alike: its meaning of the rest
// (the first graph, keys and their defaults, edgedefault, the ids as names) is kept here.
#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "formats/reader_support.h"

namespace karvelt::formats {

namespace {

const char* const Namespace = "http://graphml.graphdrawing.org/xmlns";

enum class Type { None, Boolean, Number, String };

struct Key {
  std::string id, name;
  bool node = false, edge = false;
  Type type = Type::None;
  std::optional<std::string> fallback;  // the text of its <default>
  size_t line = 0;
};

enum class State { Start, Graphml, Graph, Node, Edge, Key, Default, Data, Skip };

struct Edge {
  int from, to;
  double value;                 // NaN: the edge leaves the weight out
  std::optional<bool> missing;  // the data of the key called missing
  std::string refusal;          // of a weight that is no finite number, unless the cell is missing
};

// What a node's name may come from: the text of its data for the keys called label, name and
// id, and the key each came from.
struct NodeData {
  const Key* key[3] = {nullptr, nullptr, nullptr};
  std::string text[3];
  std::optional<std::string> mode[2];  // the data of the keys called bipartite and type
};

const char* const NameKeys[3] = {"label", "name", "id"};
// The node attributes that mark the mode of a two-mode network: networkx's and igraph's.
const char* const ModeKeys[2] = {"bipartite", "type"};
const char* const MissingKey = "missing";

std::string Trimmed(const std::string& text) {
  const char* blanks = " \t\r\n";
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

bool BooleanValue(const std::string& text, double& value) {
  const std::string word = Lower(Trimmed(text));
  if (word == "true" || word == "yes") {
    value = 1;
  } else if (word == "false" || word == "no") {
    value = 0;
  } else {
    long long v = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    if (word.empty() || ec != std::errc() || end != word.data() + word.size()) return false;
    value = v != 0;
  }
  return true;
}

class GraphmlParser {
 public:
  GraphmlParser(const std::string& path, const std::string& weight, int limit)
      : path_(path), wanted_(weight.empty() ? "weight" : weight), limit_(limit) {}

  void Parse(std::string_view text);
  ForeignNetwork Network(const std::string& weight);

 private:
  static GraphmlParser& Of(void* data) { return *static_cast<GraphmlParser*>(data); }

  static void OnStart(void* data, const xmlChar* name, const xmlChar*, const xmlChar* uri, int,
                      const xmlChar**, int count, int, const xmlChar** attributes) {
    GraphmlParser& p = Of(data);
    if (p.stopped_) return;
    std::map<std::string, std::string> values;
    for (int i = 0; i < count; ++i) {
      const xmlChar* const* a = attributes + 5 * i;
      // Attributes of other namespaces are not GraphML's.
      if (a[2] != nullptr && std::strcmp(reinterpret_cast<const char*>(a[2]), Namespace) != 0) {
        continue;
      }
      values[reinterpret_cast<const char*>(a[0])] =
          std::string(reinterpret_cast<const char*>(a[3]), static_cast<size_t>(a[4] - a[3]));
    }
    p.Start(reinterpret_cast<const char*>(name), reinterpret_cast<const char*>(uri), values);
  }

  static void OnEnd(void* data, const xmlChar*, const xmlChar*, const xmlChar*) {
    GraphmlParser& p = Of(data);
    if (!p.stopped_) p.End();
  }

  static void OnText(void* data, const xmlChar* text, int size) {
    GraphmlParser& p = Of(data);
    if (p.stopped_ || p.states_.empty()) return;
    if (p.states_.back() == State::Data || p.states_.back() == State::Default) {
      p.text_.append(reinterpret_cast<const char*>(text), static_cast<size_t>(size));
    }
  }

  // Only the five entities of XML itself: one declared in the file is never fetched nor
  // expanded.
  static xmlEntityPtr OnEntity(void*, const xmlChar* name) { return xmlGetPredefinedEntity(name); }

  static void OnError(void* data, xmlErrorPtr error) {
    GraphmlParser& p = Of(data);
    if (error == nullptr || error->level < XML_ERR_ERROR || p.stopped_) return;
    if (error->code == XML_ERR_UNDECLARED_ENTITY && error->str1) {
      p.Stop("line " + std::to_string(error->line) + ": the entity &" + error->str1 +
             "; is none of XML's own five (&amp; &lt; &gt; &quot; &apos;), and entities the file "
             "declares are not read: write the characters themselves, or as character "
             "references (&#233;).");
      return;
    }
    std::string message = error->message ? error->message : "";
    for (char& c : message) {
      if (c == '\n') c = ' ';
    }
    while (!message.empty() && message.back() == ' ') message.pop_back();
    p.Stop("line " + std::to_string(error->line) + ": it is no well-formed XML (" + message +
           "): " + GraphmlForm + ".");
  }

  size_t Line() const { return static_cast<size_t>(xmlSAX2GetLineNumber(context_)); }

  void Stop(std::string what) {
    if (stopped_) return;
    stopped_ = true;
    refusal_ = std::move(what);
    xmlStopParser(context_);
  }

  void Start(const std::string& name, const char* uri,
             const std::map<std::string, std::string>& attributes);
  void End();
  void StartKey(const std::map<std::string, std::string>& attributes);
  int Mention(const std::string& id, size_t line);
  void EndData();

  const std::string& path_;
  std::string wanted_;
  int limit_;
  xmlParserCtxtPtr context_ = nullptr;
  bool stopped_ = false;
  std::string refusal_;
  bool tooMany_ = false;

  std::vector<State> states_;
  bool lenient_ = false;  // the root has no namespace: nor have the elements of GraphML
  bool root_ = false, graph_ = false, directed_ = false;
  std::vector<std::unique_ptr<Key>> keys_;
  std::map<std::string, const Key*> keyOf_;
  Key* currentKey_ = nullptr;
  const Key* dataKey_ = nullptr;
  std::string text_;

  // Nodes in the order the file first names them, whether by <node> or by an edge.
  std::unordered_map<std::string, int> unitOf_;
  std::vector<std::string> ids_;
  std::vector<size_t> declared_;   // line of the <node>; 0: not declared
  std::vector<size_t> mentioned_;  // line that first names it
  std::vector<NodeData> nodeData_;
  int node_ = -1;

  std::vector<Edge> edges_;
  size_t edgeLine_ = 0;
  bool edgeIds_ = false;
};

void GraphmlParser::Parse(std::string_view text) {
  xmlSAXHandler sax;
  std::memset(&sax, 0, sizeof sax);
  sax.initialized = XML_SAX2_MAGIC;
  sax.startElementNs = OnStart;
  sax.endElementNs = OnEnd;
  sax.characters = OnText;
  sax.cdataBlock = OnText;
  sax.getEntity = OnEntity;
  sax.serror = OnError;
  static std::once_flag initialised;
  std::call_once(initialised, xmlInitParser);
  const int head = static_cast<int>(std::min<size_t>(text.size(), 4));
  context_ = xmlCreatePushParserCtxt(&sax, this, text.data(), head, path_.c_str());
  if (context_ == nullptr) Refuse(path_, "the XML reader cannot start.");
  std::unique_ptr<xmlParserCtxt, void (*)(xmlParserCtxtPtr)> owner(context_, xmlFreeParserCtxt);
  // Entities as the characters they stand for, nothing from the network, long texts whole.
  xmlCtxtUseOptions(context_,
                    XML_PARSE_NOENT | XML_PARSE_NONET | XML_PARSE_NOCDATA | XML_PARSE_HUGE);
  constexpr size_t Chunk = size_t(1) << 20;
  for (size_t at = static_cast<size_t>(head); at < text.size() && !stopped_; at += Chunk) {
    const size_t size = std::min(Chunk, text.size() - at);
    xmlParseChunk(context_, text.data() + at, static_cast<int>(size), 0);
  }
  if (!stopped_) xmlParseChunk(context_, nullptr, 0, 1);
  if (tooMany_) {
    NetworkBuilder::CheckCount(path_, static_cast<long long>(ids_.size()), limit_);
  }
  const std::string form = std::string(": ") + GraphmlForm + ".";
  if (!refusal_.empty()) Refuse(path_, refusal_);
  if (!context_->wellFormed) Refuse(path_, "it is no well-formed XML" + form);
  if (!root_) Refuse(path_, "the file has no <graphml> element" + form);
  if (!graph_) Refuse(path_, "the file has no <graph>" + form);
}

void GraphmlParser::Start(const std::string& name, const char* uri,
                          const std::map<std::string, std::string>& attributes) {
  const State state = states_.empty() ? State::Start : states_.back();
  auto attribute = [&](const char* key) -> const std::string* {
    auto it = attributes.find(key);
    return it == attributes.end() ? nullptr : &it->second;
  };
  // Elements of other namespaces, and those GraphML has but a network does not need
  // (hyperedges, ports, the data of a graph, graphs after the first or inside nodes), are
  // passed over with all they hold.
  const bool ours = uri ? std::strcmp(uri, Namespace) == 0 : lenient_ || state == State::Start;
  State next = State::Skip;
  if (!ours || state == State::Skip) {
    next = State::Skip;
  } else if (state == State::Start) {
    if (name != "graphml") {
      Stop("the root element is <" + name + ">, not <graphml>: " + GraphmlForm + ".");
      return;
    }
    root_ = true;
    lenient_ = uri == nullptr;
    next = State::Graphml;
  } else if (state == State::Graphml && name == "key") {
    StartKey(attributes);
    next = State::Key;
  } else if (state == State::Graphml && name == "graph" && !graph_) {
    graph_ = true;
    const std::string* edgedefault = attribute("edgedefault");
    // Without edgedefault, igraph's reading: undirected.
    directed_ = edgedefault && *edgedefault == "directed";
    next = State::Graph;
  } else if (state == State::Key && name == "default" && currentKey_) {
    text_.clear();
    next = State::Default;
  } else if (state == State::Graph && name == "node") {
    const std::string* id = attribute("id");
    if (!id) {
      Stop("line " + std::to_string(Line()) + ": a <node> has no id: " + GraphmlForm + ".");
      return;
    }
    node_ = Mention(*id, Line());
    if (node_ < 0) return;
    const size_t n = static_cast<size_t>(node_);
    if (declared_[n] != 0) {
      Stop("the node id " + Shown(*id) + " is declared twice (lines " +
           std::to_string(declared_[n]) + " and " + std::to_string(Line()) +
           "): give each node an id of its own.");
      return;
    }
    declared_[n] = Line();
    next = State::Node;
  } else if (state == State::Graph && name == "edge") {
    const std::string* source = attribute("source");
    const std::string* target = attribute("target");
    if (!source || !target) {
      Stop("line " + std::to_string(Line()) + ": an <edge> has no " +
           (source ? "target" : "source") + ": " + GraphmlForm + ".");
      return;
    }
    edgeIds_ = edgeIds_ || attribute("id");
    edgeLine_ = Line();
    const int from = Mention(*source, edgeLine_);
    const int to = from < 0 ? -1 : Mention(*target, edgeLine_);
    if (to < 0) return;
    edges_.push_back({from, to, std::nan(""), std::nullopt, {}});
    next = State::Edge;
  } else if ((state == State::Node || state == State::Edge) && name == "data") {
    const std::string* key = attribute("key");
    auto it = key ? keyOf_.find(*key) : keyOf_.end();
    // Data of a key not (yet) declared, or not for this kind of element, is not read.
    dataKey_ = it == keyOf_.end() || !(state == State::Node ? it->second->node : it->second->edge)
                   ? nullptr
                   : it->second;
    text_.clear();
    next = dataKey_ ? State::Data : State::Skip;
  }
  states_.push_back(next);
}

void GraphmlParser::StartKey(const std::map<std::string, std::string>& attributes) {
  auto key = std::make_unique<Key>();
  key->line = Line();
  currentKey_ = nullptr;
  auto it = attributes.find("id");
  if (it == attributes.end()) {
    Stop("line " + std::to_string(key->line) +
         ": a <key> has no id: give each key an id of its "
         "own.");
    return;
  }
  key->id = it->second;
  it = attributes.find("attr.name");
  key->name = it == attributes.end() ? key->id : it->second;
  it = attributes.find("for");
  // GraphML's default is "all"; graphml, hyperedge, port and endpoint keys are not read.
  const std::string domain = it == attributes.end() ? "all" : it->second;
  key->node = domain == "node" || domain == "all";
  key->edge = domain == "edge" || domain == "all";
  if (domain != "node" && domain != "edge" && domain != "all" && domain != "graph" &&
      domain != "graphml" && domain != "hyperedge" && domain != "port" && domain != "endpoint") {
    Stop("line " + std::to_string(key->line) + ": the key " + Shown(key->id) + " is for " +
         Shown(domain) +
         ", which GraphML does not know: a key is for graph, node, edge or "
         "all.");
    return;
  }
  it = attributes.find("attr.type");
  if (it != attributes.end()) {
    const std::string& type = it->second;
    if (type == "boolean") {
      key->type = Type::Boolean;
    } else if (type == "int" || type == "long" || type == "float" || type == "double") {
      key->type = Type::Number;
    } else if (type == "string") {
      key->type = Type::String;
    } else {
      Stop("line " + std::to_string(key->line) + ": the key " + Shown(key->id) + " has the type " +
           Shown(type) + ": give one of GraphML's, boolean, int, long, float, double or string.");
      return;
    }
  }
  // A key without a type gives nothing the network can use (yEd's graphics, for one).
  if (key->type == Type::None) key->node = key->edge = false;
  if (!keyOf_.emplace(key->id, key.get()).second) {
    Stop("line " + std::to_string(key->line) + ": the key id " + Shown(key->id) +
         " is declared twice: give each key an id of its own.");
    return;
  }
  currentKey_ = key.get();
  keys_.push_back(std::move(key));
}

int GraphmlParser::Mention(const std::string& id, size_t line) {
  auto [it, fresh] = unitOf_.emplace(id, static_cast<int>(ids_.size()));
  if (fresh) {
    ids_.push_back(id);
    declared_.push_back(0);
    mentioned_.push_back(line);
    nodeData_.emplace_back();
    // Beyond the limit the file is refused: no need to read on.
    if (ids_.size() > static_cast<size_t>(limit_)) {
      tooMany_ = true;
      stopped_ = true;
      xmlStopParser(context_);
      return -1;
    }
  }
  return it->second;
}

void GraphmlParser::EndData() {
  const Key& key = *dataKey_;
  const State owner = states_.size() >= 2 ? states_[states_.size() - 2] : State::Start;
  if (owner == State::Node) {
    for (int k = 0; k < 3; ++k) {
      if (key.name == NameKeys[k]) {
        NodeData& d = nodeData_[static_cast<size_t>(node_)];
        d.key[k] = &key;
        d.text[k] = text_;
      }
    }
    for (int k = 0; k < 2; ++k) {
      if (key.name == ModeKeys[k] && key.type != Type::String) {
        nodeData_[static_cast<size_t>(node_)].mode[k] = Trimmed(text_);
      }
    }
    return;
  }
  if (owner == State::Edge && key.name == MissingKey && key.name != wanted_) {
    edges_.back().missing = MissingMark(Trimmed(text_));
    return;
  }
  if (owner != State::Edge || key.name != wanted_ || key.type == Type::String) return;
  double value = 0;
  const bool read =
      key.type == Type::Boolean ? BooleanValue(text_, value) : ParseReal(Trimmed(text_), value);
  if (!read || !std::isfinite(value)) {
    Edge& e = edges_.back();
    e.refusal = ("line " + std::to_string(Line()) + ": the edge from " + Shown(ids_[e.from]) +
                 " to " + Shown(ids_[e.to]) + " has the " + key.name + " " + Shown(text_) +
                 ", which is no finite " + (key.type == Type::Boolean ? "truth value" : "number") +
                 ": give a number, or leave the <data> out for " +
                 (key.fallback ? "the key's default." : std::string("1.")));
    return;
  }
  edges_.back().value = value;
}

void GraphmlParser::End() {
  if (states_.empty()) return;
  const State state = states_.back();
  if (state == State::Data) EndData();
  if (state == State::Default && currentKey_) currentKey_->fallback = text_;
  if (state == State::Key) currentKey_ = nullptr;
  states_.pop_back();
}

ForeignNetwork GraphmlParser::Network(const std::string& weight) {
  for (size_t i = 0; i < ids_.size(); ++i) {
    if (declared_[i] == 0) {
      Refuse(path_, "line " + std::to_string(mentioned_[i]) + ": an edge names the node " +
                        Shown(ids_[i]) +
                        ", which no <node> declares: declare every node an "
                        "edge names.");
    }
  }
  // A node's name: its label, else its name, else its id (the data of a key called id where
  // there is one), else its number.
  std::vector<std::string> names;
  names.reserve(ids_.size());
  bool idKey = false;
  for (const auto& key : keys_) idKey = idKey || (key->node && key->name == "id");
  for (size_t i = 0; i < ids_.size(); ++i) {
    std::string name;
    for (int k = 0; k < 3 && name.empty(); ++k) {
      const Key* key = nodeData_[i].key[k];
      const std::string* text = key ? &nodeData_[i].text[k] : nullptr;
      if (!key) {
        for (const auto& candidate : keys_) {
          if (candidate->node && candidate->name == NameKeys[k]) {
            key = candidate.get();
            break;
          }
        }
        if (key && key->fallback) text = &*key->fallback;
      }
      if (k == 2 && !idKey) {
        name = ids_[i];
      } else if (key && text && key->type == Type::String) {
        name = *text;
      } else if (key && text && key->type == Type::Number) {
        double v = 0;
        if (ParseReal(Trimmed(*text), v) && std::isfinite(v)) name = NumberText(v);
      }
    }
    names.push_back(name.empty() ? std::to_string(i + 1) : name);
  }

  // Two modes: where the nodes have bipartite (else a boolean type), as networkx and igraph
  // write them.
  std::vector<int> modes;
  for (int k = 0; k < 2 && modes.empty(); ++k) {
    const Key* modeKey = nullptr;
    for (const auto& key : keys_) {
      if (key->node && key->name == ModeKeys[k] && key->type != Type::String &&
          (k == 0 || key->type == Type::Boolean)) {
        modeKey = key.get();
      }
    }
    if (!modeKey) continue;
    std::vector<std::string> texts;
    for (const NodeData& d : nodeData_) {
      texts.push_back(d.mode[k]           ? *d.mode[k]
                      : modeKey->fallback ? Trimmed(*modeKey->fallback)
                                          : "");
    }
    if (k == 1 && !MarksTwoModes(texts)) continue;
    modes = ModesOf(path_, ModeKeys[k], texts, names);
  }

  std::vector<std::string> numeric, all;
  const Key* weightKey = nullptr;
  for (const auto& key : keys_) {
    if (!key->edge || (key->name == MissingKey && key->name != wanted_)) continue;
    all.push_back(key->name);
    if (key->type != Type::String) numeric.push_back(key->name);
    if (key->name == wanted_ && !weightKey) weightKey = key.get();
  }
  if (edgeIds_) all.push_back("id");
  const std::optional<std::string> chosen = WeightOf(path_, weight, numeric, all, "attribute");
  double fallback = 1;
  if (chosen && weightKey && weightKey->fallback) {
    const bool read = weightKey->type == Type::Boolean
                          ? BooleanValue(*weightKey->fallback, fallback)
                          : ParseReal(Trimmed(*weightKey->fallback), fallback);
    if (!read || !std::isfinite(fallback)) {
      Refuse(path_, "line " + std::to_string(weightKey->line) + ": the key " +
                        Shown(weightKey->id) + " gives the default " + Shown(*weightKey->fallback) +
                        ", which is no finite number: give a number, or no default for 1.");
    }
  }
  const Key* missingKey = nullptr;
  for (const auto& key : keys_) {
    if (key->edge && key->name == MissingKey && key->name != wanted_) missingKey = key.get();
  }
  const bool missingByDefault =
      missingKey && missingKey->fallback && MissingMark(Trimmed(*missingKey->fallback));
  NetworkBuilder builder(path_, limit_);
  if (modes.empty()) {
    builder.SetUnits(std::move(names));
  } else {
    builder.SetModes(std::move(names), modes);
  }
  for (const Edge& e : edges_) {
    if (e.missing ? *e.missing : missingByDefault) {
      builder.SetMissing(e.from, e.to, !directed_);
      continue;
    }
    if (!e.refusal.empty()) Refuse(path_, e.refusal);
    const double value = !chosen ? 1 : std::isnan(e.value) ? fallback : e.value;
    builder.Add(e.from, e.to, value, !directed_);
  }
  return builder.Take();
}

}  // namespace

ForeignNetwork ReadGraphml(std::string_view text, const std::string& path,
                           const std::string& weight, int limit) {
  if (text.empty()) Refuse(path, "the file is empty: " + std::string(GraphmlForm) + ".");
  GraphmlParser parser(path, weight, limit);
  parser.Parse(text);
  return parser.Network(weight);
}

}  // namespace karvelt::formats
