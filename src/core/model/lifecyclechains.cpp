// Version chains of one merged section: collecting the leaves that refer to each other, linking
// each chain into levels, and putting it back nested under its newest member.
//
// A merged section can hold tens of thousands of leaves, so everything here works on the bytes
// libxml2 holds (no string copies per leaf) and every look-up goes through a table built once per
// section.

#include "model/lifecycle.h"
#include "model/lifecycle_p.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace lifecycle_detail {

namespace {

using Bytes = std::string_view;

// The value of an attribute as stored; values split over several nodes (entity references) are
// joined into holder.
Bytes attrBytes(const xmlAttr* a, std::string& holder) {
    if (!a->children)
        return {};
    if (!a->children->next && a->children->type == XML_TEXT_NODE && a->children->content)
        return Bytes(reinterpret_cast<const char*>(a->children->content));
    qx::XmlCharPtr joined(xmlNodeListGetString(a->doc, a->children, 1));
    holder = joined ? reinterpret_cast<const char*>(joined.get()) : "";
    return holder;
}

char foldAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Text comparison without regard to the case of ASCII letters.
int compareFolded(Bytes a, Bytes b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned char x = static_cast<unsigned char>(foldAscii(a[i]));
        const unsigned char y = static_cast<unsigned char>(foldAscii(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool equalsFolded(Bytes a, const char* b) { return compareFolded(a, Bytes(b)) == 0; }

Bytes trimmed(Bytes s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

TLeafOperation operationOf(Bytes op) {
    op = trimmed(op);
    if (op.empty())
        return TLeafOperation::None;
    if (equalsFolded(op, "new"))
        return TLeafOperation::New;
    if (equalsFolded(op, "append"))
        return TLeafOperation::Append;
    if (equalsFolded(op, "replace"))
        return TLeafOperation::Replace;
    if (equalsFolded(op, "delete"))
        return TLeafOperation::Delete;
    return TLeafOperation::Other;
}

void removeAll(std::string& s, Bytes what) {
    std::string out;
    out.reserve(s.size());
    size_t from = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, from)) {
        out.append(s, from, at - from);
        from = at + what.size();
    }
    out.append(s, from, std::string::npos);
    s.swap(out);
}

// What the chain rules read from a leaf element, read in one pass over its attributes.
struct TFacts {
    Bytes ContainerFile;
    bool HasContainerFile = false;
    Bytes ID;
    bool HasID = false;
    TLeafOperation Op = TLeafOperation::None;
    bool HasRef = false;
    std::string RefPath;   // "\" read as "/", "../" and "./" removed
    std::string RefTarget; // after the first "#"
    std::string Held[2];   // values libxml2 does not hold as one string
};

void readFacts(const xmlNode* n, TFacts& f) {
    Bytes op;
    bool hasOp = false, hasModifiedFile = false, hasModifiedLeaf = false;
    std::string scratch;
    for (const xmlAttr* a = n->properties; a; a = a->next) {
        if (a->ns)
            continue;
        const char* name = reinterpret_cast<const char*>(a->name);
        if (std::strcmp(name, "container_file") == 0) {
            f.ContainerFile = attrBytes(a, f.Held[0]);
            f.HasContainerFile = true;
        } else if (std::strcmp(name, "ID") == 0) {
            f.ID = attrBytes(a, f.Held[1]);
            f.HasID = true;
        } else if (std::strcmp(name, "operation") == 0) {
            op = attrBytes(a, scratch);
            f.Op = operationOf(op);
            hasOp = true;
        } else if (std::strcmp(name, "modified-file") == 0) {
            hasModifiedFile = true;
        } else if (std::strcmp(name, "modified-leaf") == 0) {
            hasModifiedLeaf = true;
        }
    }
    // A "new" leaf, or one without an operation, refers to nothing whatever else it carries.
    if (!hasOp || f.Op == TLeafOperation::New || (!hasModifiedFile && !hasModifiedLeaf))
        return;
    std::string ref;
    for (const xmlAttr* a = n->properties; a; a = a->next) {
        if (!a->ns && std::strcmp(reinterpret_cast<const char*>(a->name),
                                  hasModifiedLeaf ? "modified-leaf" : "modified-file") == 0) {
            std::string held;
            ref = std::string(attrBytes(a, held));
            break;
        }
    }
    if (ref.empty())
        return;
    std::replace(ref.begin(), ref.end(), '\\', '/');
    removeAll(ref, "../");
    removeAll(ref, "./");
    const size_t hash = ref.find('#');
    if (hash == std::string::npos) {
        f.RefPath = ref;
    } else {
        f.RefPath = ref.substr(0, hash);
        f.RefTarget = ref.substr(hash + 1);
    }
    f.HasRef = true;
}

// A leaf lies in the file a reference names when its container file holds the reference's path.
bool liesIn(const TFacts& f, Bytes path) {
    return f.HasContainerFile && !path.empty() && f.ContainerFile.find(path) != Bytes::npos;
}

// One member of a version chain.
struct TMember {
    int Kid = -1; // the leaf, as an index into the section's children
    Bytes SeqNum;
    int Level = 0;
    int Parent = -1;
    int Chain = -1;
    int PosInChain = 0;
};

constexpr Bytes kNoContainer = "9999";

class TChainBuilder {
public:
    TChainBuilder(xmlNode* section, bool jp) : m_section(section), m_jp(jp) {}

    void run() {
        for (xmlNode* c = m_section->children; c; c = c->next)
            if (c->type == XML_ELEMENT_NODE)
                m_kids.push_back(c);
        m_facts.resize(m_kids.size());
        bool anyRef = false;
        for (size_t k = 0; k < m_kids.size(); ++k) {
            readFacts(m_kids[k], m_facts[k]);
            anyRef = anyRef || m_facts[k].HasRef;
        }
        if (!anyRef)
            return;
        for (size_t k = 0; k < m_kids.size(); ++k)
            if (m_facts[k].HasID)
                m_byId.push_back(int(k));
        std::stable_sort(m_byId.begin(), m_byId.end(),
                         [this](int a, int b) { return m_facts[size_t(a)].ID < m_facts[size_t(b)].ID; });
        m_inSection.assign(m_kids.size(), true);

        // Every chain step removes leaves from the section and nothing ever gains a reference, so
        // one pass in document order meets the leaves in the order a scan restarted after each
        // chain would.
        for (size_t k = 0; k < m_kids.size(); ++k)
            if (m_inSection[k] && m_facts[k].HasRef)
                collect(int(k));
        for (size_t c = 0; c < m_chains.size(); ++c) {
            link(c);
            sortChain(c);
            reinsert(c);
        }
    }

private:
    xmlNode* m_section;
    bool m_jp;
    std::vector<xmlNode*> m_kids;
    std::vector<TFacts> m_facts;
    std::vector<int> m_byId; // children with an ID, by ID, then in document order
    std::vector<bool> m_inSection;
    std::vector<TMember> m_members;
    std::vector<std::vector<int>> m_chains;
    // Members whose leaf carries a container file and an ID, by ID, in chain order then member order.
    std::unordered_map<Bytes, std::vector<int>> m_membersById;

    const TFacts& factsOf(const TMember& m) const { return m_facts[size_t(m.Kid)]; }

    bool before(int a, int b) const {
        const TMember& x = m_members[size_t(a)];
        const TMember& y = m_members[size_t(b)];
        return x.Chain != y.Chain ? x.Chain < y.Chain : x.PosInChain < y.PosInChain;
    }

    void addMember(size_t chain, int kid, Bytes seqNum) {
        TMember m;
        m.Kid = kid;
        m.SeqNum = seqNum;
        m.Chain = int(chain);
        m.PosInChain = int(m_chains[chain].size());
        const int index = int(m_members.size());
        m_members.push_back(m);
        m_chains[chain].push_back(index);
        const TFacts& f = m_facts[size_t(kid)];
        if (f.HasContainerFile && f.HasID) {
            std::vector<int>& list = m_membersById[f.ID];
            list.insert(std::upper_bound(list.begin(), list.end(), index,
                                         [this](int a, int b) { return before(a, b); }),
                        index);
        }
    }

    static Bytes seqNumOf(const TFacts& f, Bytes fallback) { return f.HasContainerFile ? f.ContainerFile : fallback; }

    void take(int kid) {
        if (m_inSection[size_t(kid)]) {
            m_inSection[size_t(kid)] = false;
            xmlUnlinkNode(m_kids[size_t(kid)]);
        }
    }

    // The first child still in the section that lies in the reference's file and has its ID.
    int findTarget(const TFacts& ref) const {
        const Bytes id = ref.RefTarget;
        auto it = std::lower_bound(m_byId.begin(), m_byId.end(), id,
                                   [this](int k, Bytes value) { return m_facts[size_t(k)].ID < value; });
        for (; it != m_byId.end() && m_facts[size_t(*it)].ID == id; ++it)
            if (m_inSection[size_t(*it)] && liesIn(m_facts[size_t(*it)], ref.RefPath))
                return *it;
        return -1;
    }

    // CollectLifecycleChain; the hand-over to the target's own reference is a loop.
    void collect(int n) {
        while (n >= 0) {
            const TFacts& fn = m_facts[size_t(n)];
            int byTarget = -1; // a member that is the target of n
            if (auto it = m_membersById.find(fn.RefTarget); it != m_membersById.end()) {
                for (int i : it->second) {
                    if (liesIn(factsOf(m_members[size_t(i)]), fn.RefPath)) {
                        byTarget = i;
                        break;
                    }
                }
            }
            int bySelf = -1; // a member that is n itself
            if (fn.HasContainerFile && fn.HasID) {
                if (auto it = m_membersById.find(fn.ID); it != m_membersById.end()) {
                    for (int i : it->second) {
                        if (factsOf(m_members[size_t(i)]).ContainerFile == fn.ContainerFile) {
                            bySelf = i;
                            break;
                        }
                    }
                }
            }
            if (byTarget >= 0 && (bySelf < 0 || !before(bySelf, byTarget))) {
                m_members[size_t(byTarget)].SeqNum = fn.RefPath;
                addMember(size_t(m_members[size_t(byTarget)].Chain), n, seqNumOf(fn, kNoContainer));
                take(n);
                return;
            }
            size_t chain;
            if (bySelf >= 0) {
                chain = size_t(m_members[size_t(bySelf)].Chain);
            } else {
                chain = m_chains.size();
                m_chains.emplace_back();
                addMember(chain, n, seqNumOf(fn, kNoContainer));
                take(n);
            }
            const int target = findTarget(fn);
            if (target < 0)
                return;
            const TFacts& ft = m_facts[size_t(target)];
            addMember(chain, target, seqNumOf(ft, fn.RefPath));
            take(target);
            n = ft.HasRef ? target : -1;
        }
    }

    // The member, from the last backwards, that a reference names. Long chains look the ID up in
    // ids (positions by ID); short ones, the common case, are simply scanned.
    int findInChain(size_t chain, const TFacts& ref, const std::unordered_map<Bytes, std::vector<int>>& ids) const {
        const std::vector<int>& list = m_chains[chain];
        if (ids.empty()) {
            for (auto r = list.rbegin(); r != list.rend(); ++r) {
                const TFacts& f = factsOf(m_members[size_t(*r)]);
                if (f.HasID && f.ID == ref.RefTarget && liesIn(f, ref.RefPath))
                    return *r;
            }
            return -1;
        }
        auto it = ids.find(ref.RefTarget);
        if (it == ids.end())
            return -1;
        for (auto r = it->second.rbegin(); r != it->second.rend(); ++r) {
            const int member = list[size_t(*r)];
            if (liesIn(factsOf(m_members[size_t(member)]), ref.RefPath))
                return member;
        }
        return -1;
    }

    // Children lists are indexed by a member's position in its chain: the parent is always a
    // member of the same chain.
    void setParent(int member, int parent, std::vector<std::vector<int>>& kids) {
        TMember& m = m_members[size_t(member)];
        if (m.Parent >= 0) {
            std::vector<int>& old = kids[size_t(m_members[size_t(m.Parent)].PosInChain)];
            old.erase(std::remove(old.begin(), old.end(), member), old.end());
        }
        m.Parent = parent;
        kids[size_t(m_members[size_t(parent)].PosInChain)].push_back(member);
    }

    void levelChildren(int member, const std::vector<std::vector<int>>& kids) {
        for (int k : kids[size_t(m_members[size_t(member)].PosInChain)])
            m_members[size_t(k)].Level = m_members[size_t(member)].Level;
    }

    // LinkLifecycleChain.
    void link(size_t chain) {
        const std::vector<int>& list = m_chains[chain];
        if (list.size() < 2)
            return;
        std::unordered_map<Bytes, std::vector<int>> ids; // positions in the chain, by ID
        if (list.size() > 16) {
            for (size_t p = 0; p < list.size(); ++p) {
                const TFacts& f = factsOf(m_members[size_t(list[p])]);
                if (f.HasID)
                    ids[f.ID].push_back(int(p));
            }
        }
        std::vector<std::vector<int>> kids(list.size());
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            const int q = *it;
            const TFacts& fq = factsOf(m_members[size_t(q)]);
            if (fq.Op == TLeafOperation::Delete || fq.Op == TLeafOperation::Append) {
                const int g = findInChain(chain, fq, ids);
                if (g < 0)
                    continue;
                setParent(q, g, kids);
                m_members[size_t(q)].Level = m_members[size_t(g)].Level + 1;
                levelChildren(q, kids);
            } else if (fq.Op == TLeafOperation::Replace) {
                const int b = findInChain(chain, fq, ids);
                if (b < 0)
                    continue;
                TMember& mb = m_members[size_t(b)];
                if (m_jp || mb.Parent < 0) {
                    setParent(b, q, kids);
                    mb.Level = m_members[size_t(q)].Level + 1;
                    levelChildren(b, kids);
                } else {
                    TMember& t = m_members[size_t(mb.Parent)];
                    // Of two replacers the one from the later-sorting file keeps the replaced leaf.
                    if (compareFolded(fq.ContainerFile, factsOf(t).ContainerFile) > 0) {
                        t.Level = mb.Level;
                        setParent(b, q, kids);
                        levelChildren(b, kids);
                    }
                }
            }
        }
    }

    void sortChain(size_t chain) {
        std::vector<int>& list = m_chains[chain];
        if (list.size() < 2)
            return;
        struct Key {
            int Member;
            char Level[12];
            size_t LevelSize;
        };
        std::vector<Key> keys(list.size());
        for (size_t k = 0; k < list.size(); ++k) {
            keys[k].Member = list[k];
            const auto r = std::to_chars(keys[k].Level, keys[k].Level + sizeof(keys[k].Level),
                                         m_members[size_t(list[k])].Level);
            keys[k].LevelSize = size_t(r.ptr - keys[k].Level);
        }
        // Levels compare as text, so level 10 sorts before level 2.
        std::stable_sort(keys.begin(), keys.end(), [this](const Key& a, const Key& b) {
            const int c = compareFolded(Bytes(a.Level, a.LevelSize), Bytes(b.Level, b.LevelSize));
            if (c != 0)
                return c < 0;
            return compareFolded(m_members[size_t(a.Member)].SeqNum, m_members[size_t(b.Member)].SeqNum) < 0;
        });
        for (size_t k = 0; k < keys.size(); ++k)
            list[k] = keys[k].Member;
    }

    static bool isAncestorOrSelf(const xmlNode* node, const xmlNode* of) {
        for (const xmlNode* p = of; p; p = p->parent)
            if (p == node)
                return true;
        return false;
    }

    void reinsert(size_t chain) {
        const std::vector<int>& list = m_chains[chain];
        if (list.empty())
            return;
        const auto place = [this](xmlNode* node, xmlNode* under) {
            // A leaf listed twice can stand above its own anchor; it then stays in the section.
            if (isAncestorOrSelf(node, under))
                under = m_section;
            xmlUnlinkNode(node);
            xmlAddChild(under, node);
        };
        const auto nodeOf = [this](int member) { return m_kids[size_t(m_members[size_t(member)].Kid)]; };
        place(nodeOf(list[0]), m_section);
        size_t anchor = 0;
        for (size_t i = 1; i < list.size(); ++i) {
            if (m_members[size_t(list[i])].Level - m_members[size_t(list[anchor])].Level > 1)
                anchor = i - 1;
            place(nodeOf(list[i]), nodeOf(list[anchor]));
        }
    }
};

} // namespace

void RestructureSectionChains(xmlNode* section, bool japanese) {
    if (section)
        TChainBuilder(section, japanese).run();
}

} // namespace lifecycle_detail
