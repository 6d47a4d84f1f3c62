#pragma once
// The customer-service record: a complaint about products sold, its
// products (one item per product), the checks before a save and the save of
// the record with its items in one transaction.

#include "platform/db/Decimal.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <vector>

namespace kv {

struct ItemFicha {
    int produto = 0;
    QString descricao;
    Decimal valor;
    QString defeito, observacao;
};

// The items of a record and their total: a product entered again replaces
// its item, the total changing by the difference of the values.
class ItensFicha
{
public:
    void Entra(const ItemFicha &item);
    void Remove(int produto);
    const ItemFicha *Item(int produto) const;
    const std::vector<ItemFicha> &Itens() const { return m_itens; }
    Decimal Total() const { return m_total; }
    void Carrega(std::vector<ItemFicha> itens);

private:
    std::vector<ItemFicha> m_itens;
    Decimal m_total;
};

struct Ficha {
    int codigo = 0;  // 0: new, the key drawn at its save
    QString protocolo;
    int cliente = 0, consumidor = 0;
    QString nota, serie;
    QString reclamante, canal;
    QDate encaminhamento;
    int departamento = 0;
    bool finalizado = false;
    QDate fechamento;
    QString url;
    QString status = QStringLiteral("AA");
    // The launch moment as loaded, stamped anew by every save: a save of a
    // record loaded before another workstation's is refused.
    QString versao;
};

// The refusal of a save over a record another workstation saved, closed or
// deleted since it was loaded.
inline constexpr const char *kFichaAlteradaPorOutro =
    "Esta ficha foi alterada ou excluída por outro usuário desde que foi aberta: nada foi gravado. Busque-a de novo.";

// The first check that fails, as the screen shows it; empty when none.
QString ConfereFicha(const Ficha &f, const ItensFicha &itens);
// Writes the record (launch moment, company and user of this save; status
// 'FA' and the closing date when finalised) and applies its items by key,
// all in one transaction; gives the record's key.
int GravaFicha(Ficha &f, const ItensFicha &itens, int empresa, int usuario);
// Deletes the record with its items, in one transaction.
void ExcluiFicha(int codigo);
// The record and its items as stored.
Ficha CarregaFicha(int codigo, ItensFicha &itens);

// The search of records by protocol pattern, over every company.
QString BuscaFichas();

} // namespace kv
