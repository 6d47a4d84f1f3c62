/*
 * Builds each node's key as text for every level and keeps one hash index per level, so adding or
 * finding a node costs one probe per level. Nodes live in a deque, and push_back on a deque leaves
 * existing elements in place, so pointers from LocalizaNo and Nos stay valid while nodes are
 * added.
 */
#include "fiscal/confrontation/ListaNos.h"

namespace kv::fiscal {

namespace {

bool ComAliquota(ChaveConfronto c)
{
    return c == ChaveConfronto::SaidasPRN || c == ChaveConfronto::SaidasRTFItens;
}

} // namespace

ListaNos::ListaNos(ChaveConfronto chave) : m_chave(chave)
{
    m_indices.resize(size_t(Niveis()));
}

// The whole key has five or six fields; the loose levels drop them from the
// end down to the number alone.
int ListaNos::Niveis() const
{
    return ComAliquota(m_chave) ? 6 : 5;
}

QString ListaNos::ChaveNivel(const NoConfronto &no, int nivel) const
{
    // Level 0 keeps every field and each later level drops one from the end; with six levels,
    // level 5 leaves the number alone.
    const int campos = Niveis() - nivel;
    QString k = QString::number(no.numero);
    // The unit separator keeps fields from running together: number 12 with series "3" and number
    // 123 with no series would both read "123" without it.
    const QChar sep(0x1f);
    if (campos > 1)
        k += sep + no.serie;
    if (campos > 2)
        k += sep + QString::number(no.parceiro);
    if (campos > 3)
        k += sep + QString::number(no.empresa);
    if (campos > 4)
        k += sep + QString::number(no.cfop);
    if (campos > 5)
        k += sep + no.aliquota.toString();
    return k;
}

void ListaNos::AdicionaNo(const NoConfronto &no)
{
    // Only the whole key decides whether values merge; the loose levels are not consulted here.
    const auto achado = m_indices[0].find(ChaveNivel(no, 0));
    if (achado != m_indices[0].end()) {
        NoConfronto &n = m_nos[achado->second];
        n.valor += no.valor;
        n.base += no.base;
        n.icms += no.icms;
        n.isento += no.isento;
        n.outros += no.outros;
        return;
    }
    m_nos.push_back(no);
    const size_t i = m_nos.size() - 1;
    // The new node is the head: it is the first one any level finds.
    for (int nivel = 0; nivel < Niveis(); ++nivel)
        m_indices[size_t(nivel)][ChaveNivel(no, nivel)] = i;
}

const NoConfronto *ListaNos::LocalizaNo(const NoConfronto &chave) const
{
    return LocalizaNoAproximado(chave, true);
}

const NoConfronto *ListaNos::LocalizaNoAproximado(const NoConfronto &chave, bool exato) const
{
    const int niveis = exato ? 1 : Niveis();
    for (int nivel = 0; nivel < niveis; ++nivel) {
        const auto &indice = m_indices[size_t(nivel)];
        const auto achado = indice.find(ChaveNivel(chave, nivel));
        if (achado != indice.end())
            return &m_nos[achado->second];
    }
    return nullptr;
}

std::vector<const NoConfronto *> ListaNos::Nos() const
{
    std::vector<const NoConfronto *> out;
    out.reserve(m_nos.size());
    // Back to front, so the node inserted last comes first.
    for (auto it = m_nos.rbegin(); it != m_nos.rend(); ++it)
        out.push_back(&*it);
    return out;
}

} // namespace kv::fiscal
