#pragma once
// The records of a fiscal-book confrontation, one list for the book and one
// for the database. Records of the same key add up into one node; a new node
// goes in front, so a walk from the head lists the keys in the reverse order
// of their first appearance (the critique files keep that order). Lookups go
// through hash indexes, so a month of several thousand records stays linear.

#include "platform/db/Decimal.h"

#include <QString>

#include <deque>
#include <unordered_map>
#include <vector>

namespace kv::fiscal {

struct NoConfronto {
    int cfop = 0;
    int numero = 0;
    int parceiro = 0;
    int empresa = 0;
    int dia = 0;        // the RTF books only
    QString serie;
    QString cnpj;
    QString uf;         // the RTF books only
    QString status;     // "EX" for a cancelled document, else empty
    Decimal valor;      // accounting value
    Decimal base;
    Decimal aliquota;   // ICMS rate, percent
    Decimal icms;
    Decimal isento;
    Decimal outros;
};

// Which fields make the key of a run's lists.
enum class ChaveConfronto {
    Entradas,            // number, series, partner, company, CFOP
    SaidasPRN,           // the same and the rate
    SaidasRTFItens,      // the same and the rate
    SaidasRTFCabecalho,  // number, series, partner, company, CFOP
};

class ListaNos
{
public:
    explicit ListaNos(ChaveConfronto chave);

    // Sums the values into the node of the same key, whose rate, CNPJ, day,
    // state and status stay as first given; otherwise a new node in front.
    void AdicionaNo(const NoConfronto &no);
    // The node of exactly this key; null when none.
    const NoConfronto *LocalizaNo(const NoConfronto &chave) const;
    // The first node from the head matching at the closest level: the whole
    // key first, then one field fewer at a time down to the number alone
    // (number, series, partner, company, CFOP, rate for the lists by items;
    // without the rate for the lists by header, whose last level is none).
    // With `exato` only the whole key counts.
    const NoConfronto *LocalizaNoAproximado(const NoConfronto &chave, bool exato) const;

    // From the head.
    std::vector<const NoConfronto *> Nos() const;
    int Tamanho() const { return int(m_nos.size()); }
    ChaveConfronto Chave() const { return m_chave; }

private:
    int Niveis() const;
    QString ChaveNivel(const NoConfronto &no, int nivel) const;

    ChaveConfronto m_chave;
    std::deque<NoConfronto> m_nos;  // in the order of insertion: the head is the back
    // One index per level; level 0 is the whole key. Each maps a key to the
    // node nearest the head, that is the last one inserted with it.
    std::vector<std::unordered_map<QString, size_t>> m_indices;
};

} // namespace kv::fiscal
