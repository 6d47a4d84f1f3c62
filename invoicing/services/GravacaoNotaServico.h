#pragma once
// The save of a service invoice without its window: the checks in the order
// the user meets them, each refusing before anything is written, and the
// writes of the header, its services, its instalments, its observation and
// the links of the goods invoices it refers to in one transaction. The
// goods invoices are locked in code order and checked again inside it, so
// two service invoices saved at once never claim the same goods invoice.

#include "platform/db/Decimal.h"

#include <QDate>
#include <QList>
#include <QString>

struct ItemNotaServico {
    int servico = 0;          // proserv
    kv::Decimal quantidade;
    kv::Decimal valor;        // the item's total
    QString observacao;
    int prestador = 0;
    QString cnae;
    QString itemLista;
    QString tributacaoMunicipal;
    QDate data;
    kv::Decimal area;
};

struct ParcelaNotaServico {
    int numero = 0;
    int cobranca = 0;
    kv::Decimal valor;
    QDate vencimento;
};

struct NotaServico {
    int codigo = 0;           // 0 until the first save
    int empresa = 0;
    QString status = QStringLiteral("AA");
    int cliente = 0;
    int operacao = 0;
    int plano = 0;
    int cobranca = 0;
    kv::Decimal total;
    QString tipoFrete = QStringLiteral("0");
    int transportadora = 0;
    int veiculo = 0;
    QDate emissao;
    QDate lancamento;
    int numero = 0;           // typed only for an incoming operation
    QString serie;
    kv::Decimal area;
    kv::Decimal horas;
    int centroCusto = 0;
    int conta = 0;
    QString observacao;
    QList<ItemNotaServico> itens;
    QList<ParcelaNotaServico> parcelas;
    QList<int> notas;         // nfcod of the referenced goods invoices
};

// The refusal of one check: its message and the field it concerns, for the
// form to focus.
class RecusaNotaServico : public std::exception
{
public:
    RecusaNotaServico(QString campo, QString mensagem);
    const QString &campo() const { return m_campo; }
    const QString &mensagem() const { return m_mensagem; }
    const char *what() const noexcept override { return m_texto.constData(); }

private:
    QString m_campo;
    QString m_mensagem;
    QByteArray m_texto;
};

namespace kv {

// The checks, in order; raises RecusaNotaServico. `insercao` is a new
// service invoice.
void ConfereNotaServico(const NotaServico &nota, bool insercao);

// The customer and operation checks alone (ValidaDadosNFe), as the total's
// Enter runs them while typing; raises RecusaNotaServico.
void ValidaDadosNFe(const NotaServico &nota);

// Checks, then writes everything in one transaction: a new service invoice
// gets its code and creator, a changed one its changer; an incoming
// operation stores 'SA'. `nota` receives code and status only when the
// transaction committed; on any failure nothing is written and `nota` is
// as it was. `observacaoCarregada` is the text the form loaded, written
// again only when changed.
void GravaNotaServico(NotaServico &nota, const QString &observacaoCarregada);

// The service invoice as stored ('EX' rows never): false when there is none.
bool CarregaNotaServico(int codigo, NotaServico &nota);

} // namespace kv
