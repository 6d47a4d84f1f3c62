#pragma once
// The writes of a received freight bill beyond its own row, without the
// window: the save (the invoices it carried linked, its freight apportioned
// over their items, its instalments and its title), the deletion, and the
// steps both are made of.
//
// Two workstations may link the same invoice to two bills, or record the
// same bill twice, at once: the save takes the company's freight-bill lock
// and locks the invoices' rows before it checks them again, so the second
// save waits for the first and then finds the invoice taken.

#include "platform/db/Decimal.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <vector>

namespace kv {

// One instalment of the bill (table cfpg).
struct ParcelaConhecimento {
    int numero = 0;   // cfpgcod
    Decimal valor;    // cfpgv
    QDate vencimento; // cfpgdvenc
    int cobranca = 0; // cfpgtccod
};

// What the save takes from the bill on screen.
struct DadosConhecimentoFrete {
    int id = 0;       // cfrete_id, already drawn for a new bill
    bool novo = true; // not stored before this save
    int empresa = 0;
    QChar tipo = QLatin1Char('E'); // 'E' entry (payable), 'S' exit (receivable)
    int numero = 0;
    QString serie;
    QString modelo; // "57", "67", "07", "08"
    QString chave;
    int fornecedor = 0;
    Decimal total; // cfrete_comp_totalserv
    int operacao = 0;
    // The identity stored before this save (an edit only).
    int numeroAnterior = 0;
    QString serieAnterior;
    int fornecedorAnterior = 0;
    int empresaAnterior = 0;
    // The invoices carried (nfcod), in the order of the list.
    QList<int> notas;
    std::vector<ParcelaConhecimento> parcelas;
    // Instalments were added, changed or removed on screen.
    bool parcelasAlteradas = false;
};

// The refusal of a bill already recorded with the number, series and
// carrier, or (withChave) with the key.
QString MensagemConhecimentoExistente(bool comChave, int numero, const QString &serie, int fornecedor);
// The bill's number, series and carrier are recorded by another bill of the
// company (id excluded).
bool ExisteConhecimento(int numero, const QString &serie, int fornecedor, int empresa, int id);
// Inside a transaction: no other save, import or deletion of the company's
// freight bills runs until it ends, so that a bill checked as new stays new.
void TravaConhecimentos(int empresa);
// Another bill of the company has the key.
bool ExisteChaveConhecimento(const QString &chave, int empresa, int id);

// A bill is changed or deleted only in its own company's session (the
// search lists every company's bills, and the screen shows any of them):
// empty, or the refusal.
QString RecusaEmpresaConhecimento(int empresaConhecimento);
// Inside a transaction: the stored bill's row locked and its company asked
// of the rule above; raises the refusal.
void ConfereEmpresaConhecimento(int id);

// The bill's title has no settled document.
bool FinanceiroEmAberto(int empresa, int numero, const QString &serie, int fornecedor);
inline const char *const MensagemExclusaoFinanceiroBaixado =
    "Exclusão Rejeitada. O Financeiro desse Conhecimento de Frete já foi baixado!\r\nSe deseja realmente excluí-lo, "
    "estorne as baixas do mesmo e tente novamente.";
inline const char *const MensagemGravacaoFinanceiroBaixado =
    "Gravação Rejeitada. O Financeiro desse Conhecimento de Frete já foi baixado!\r\nSe deseja realmente alterá-lo, "
    "estorne as baixas do mesmo e tente novamente.";
// Inside a transaction, before the title of that identity is cancelled: its
// documents locked in code order, as the write-offs lock them, so that a
// write-off under way elsewhere is waited for; then `mensagem` is raised
// when one of them is settled.
void ConfereFinanceiroEmAberto(int empresa, int numero, const QString &serie, int fornecedor, const char *mensagem);

// The save, in one transaction: the company's lock and the checks again;
// on an edit the previous links and apportionment undone; the row written
// by gravaRegistro; instalments and title; links; and, for an operation that
// computes costs, the apportionment. Any failure undoes everything and is
// raised.
void GravaConhecimentoFrete(const DadosConhecimentoFrete &d, const std::function<void()> &gravaRegistro);
// The deletion, in one transaction: the row and its instalments, the
// documents still launched of its title, the links and apportionment, and
// the title.
void ExcluiConhecimentoFrete(int id, int empresa, int numero, const QString &serie, int fornecedor, QChar tipo);

// The steps, each inside the caller's transaction.
void DesfazRateio(int id, int empresa);
void CancelaTituloAnterior(int numero, const QString &serie, int fornecedor, int empresa);
void GeraFinanceiro(const DadosConhecimentoFrete &d);
void VinculaNotas(const DadosConhecimentoFrete &d);
// Each item of the bill's invoices takes bill x item value / items' total
// in cents, the remainder on the item of the largest value, so the items'
// freights make up the bill; then the products' last-entry unit freight and
// the items' costs.
void RateiaFrete(const DadosConhecimentoFrete &d);

} // namespace kv
