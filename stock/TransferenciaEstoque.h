#pragma once
// Stock transfers between two companies of the group: the origin issues an
// outgoing transfer invoice ('TF', status "FT") and the destination gets the
// entry invoice of the same number and series under the corresponding entry
// operation (status "NA"), with the stock moved out of the one and into the
// other in the same transaction. The rules live here, without a window: the
// item checks, the values and taxes of a line, the save and the consultation
// by product.

#include "core/RotinasDominio.h"
#include "platform/db/Decimal.h"
#include "platform/db/Exceptions.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <functional>
#include <map>
#include <vector>

namespace kv {

extern const char *const TituloTransferencia;  // "TRANSFERENCIA DE MERCADORIA [v24.06.28.01]"

// A refusal that names the field the user must correct ("produto",
// "quantidade", "origem", "destino", "operacao"), so that the screen can put
// the focus there.
class ERecusaTransferencia : public Exception
{
public:
    ERecusaTransferencia(const QString &mensagem, const QString &campo) : Exception(mensagem), m_campo(campo) {}
    QString Campo() const { return m_campo; }

private:
    QString m_campo;
};

// The header of the document being entered.
struct CabecalhoTransferencia {
    int origem = 0;
    int destino = 0;
    int operacao = 0;
    QString modelo = QStringLiteral("55");  // the first two characters of the model combo
    int tipoFrete = 0;                      // 0 "Emitente", 1 "Destinatário", 2 "Terceiros"
    int transportadora = 0;
    int veiculo = 0;
    int pedido = 0;  // nfpccod: the form has no order field
    QString observacao;
    QDateTime emissao, saida;  // nfdtemi and nfdtsai; empty means the server's now
};

// What the item panel hands over for one line.
struct EntradaItemTransferencia {
    int produto = 0;
    int embalagem = 0;
    QString embalagemDes, unidade;
    Decimal qtde;         // in packagings
    QString qtdeTexto;    // as typed, for the fractional check
    Decimal mult;         // base units per packaging
    Decimal valor;        // per base unit (the origin's real cost, editable)
    Decimal disponivel;   // as the panel shows it
};

// One item line of the outgoing invoice: the nfi columns by name.
struct LinhaTransferencia {
    std::map<QString, QVariant> colunas;

    QVariant valor(const char *coluna) const;
    Decimal decimal(const char *coluna) const;
    int inteiro(const char *coluna) const;
    QString texto(const char *coluna) const;
    void define(const char *coluna, const QVariant &v) { colunas[QString::fromLatin1(coluna)] = v; }
    void define(const char *coluna, const Decimal &d) { colunas[QString::fromLatin1(coluna)] = d.toVariant(); }
    void define(const char *coluna, int v) { colunas[QString::fromLatin1(coluna)] = v; }
};

// The packaging figures of a product at the origin, as the panel shows them.
struct EmbalagemTransferencia {
    bool encontrada = false;
    QString descricao, unidade;
    Decimal mult, disponivel, custoReal;
};

// Identifies the invoices a save wrote.
struct TransferenciaGravada {
    int saida = 0;    // nfcod of the outgoing invoice
    int entrada = 0;  // nfcod of the destination's entry invoice
    int numero = 0;
    QString serie;
};

// The lookup statement of the transfer operations of a pair of companies:
// active outgoing 'TF' operations named by the tribtransf row of exactly
// (origin, destination). Kind 1 reads the description of the code :0, kind 2
// lists "Codigo" and "Descricao" like :0.
QString SqlOperacoesTransferencia(int origem, int destino, int tipo);

// The available quantity of a product at the origin for the chosen
// packaging: in base units when the operation keeps pending stock (the
// pending quantity not subtracted), otherwise in packagings.
EmbalagemTransferencia CarregaEmbalagemTransferencia(int origem, int produto, int embalagem,
                                                     bool operacaoPendente);

class TTransferenciaEstoque
{
public:
    CabecalhoTransferencia cabecalho;
    DadosOperacao operacao;  // the transfer operation last loaded
    bool usaQtdeFracionada = false;
    std::vector<LinhaTransferencia> linhas;

    // A new document: empty list, zero totals, header defaults.
    void Novo();
    void CarregaOperacaoTransferencia(int codigo);

    // The checks of an item, in their order; each refusal raises
    // ERecusaTransferencia.
    void ValidaItem(const EntradaItemTransferencia &e) const;
    // Computes the line's values and taxes and puts it in the list; a line
    // of the same product is replaced (one line per product). Returns its
    // index.
    int IncluiItem(const EntradaItemTransferencia &e, int usuario);
    // ValidaItem and then IncluiItem.
    int LancaItem(const EntradaItemTransferencia &e, int usuario);
    // The line of the product and packaging, or -1.
    int LocalizaLinha(int produto, int embalagem) const;
    void ExcluiLinha(int indice);

    int QtdeItens() const { return int(linhas.size()); }
    Decimal ValorTotal() const;  // the sum of the lines' nficustoreal

    // Saves the document: the header checks and the numbering first (a
    // refusal there writes nothing), then one transaction writes both
    // invoices and moves the stock, after locking the origin's stock rows
    // and checking the available quantities again. `pergunta` answers the
    // questions about the dates (true = go on). After the commit the
    // destination's blocked stock is treated; a failure there is returned
    // in `avisoPosterior`, the transfer staying saved.
    TransferenciaGravada Grava(int usuario, const std::function<bool(const QString &)> &pergunta = {},
                               QString *avisoPosterior = nullptr);

private:
    void confereDisponivel(bool travado) const;
};

// The consultation by product of the transfers of a pair of companies.
QString SqlConsultaTransferencias();
// The refusals the consultation and its report share; raises
// ERecusaTransferencia with "origem" or "destino" as the field.
void ValidaEmpresasConsulta(const QString &origem, const QString &destino);

} // namespace kv
