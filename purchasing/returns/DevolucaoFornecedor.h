#pragma once
// Returning goods to a supplier, without a window: the products of a loading
// (read from the loading map or typed by hand) spread over the supplier's
// entry lines that still have quantity to return, oldest issue first; the
// copy of each entry line with its ICMS and CFOP for the return operation;
// and the save of one outgoing return invoice per entry invoice used, in one
// transaction that re-reads under a company lock what each entry line still
// has to return.

#include "platform/db/Decimal.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace kv {

// One product of the loading.
struct ItemCarregamento {
    int produto = 0;
    QString referencia;
    QString codFornecedor;
    QString descricao;
    Decimal qtde;         // to return, as informed
    int notas = 0;        // entry lines used
    Decimal disponivel;   // everything still returnable
};

// One return line: the entry line it copies and the quantity taken from it.
struct LinhaDevolucao {
    int seq = 0;
    int entrada = 0;  // the entry invoice's nfcod
    int entradaNum = 0;
    QString entradaSerie;
    int produto = 0;
    QString referencia, codFornecedor, descricao;
    int embalagem = 0;
    QString embalagemDes, embalagemUn;
    Decimal embalagemMult;
    Decimal qtdeEntrada;  // the entry line's nfiqtde
    Decimal qtdeDevol;    // taken from it
    // The entry line's numeric columns as read (nfivl, nfivlipi, ...), with
    // the ICMS of the return written over them.
    QMap<QString, Decimal> valores;
    QString cst, csosn, cstIpi, cstPisCofins;
    int cfop = 0;
    // The product's sale packaging.
    int pEmbalagem = 0;
    QString pEmbalagemDes, pEmbalagemUn, uvenf;
    Decimal pEmbalagemMult, pQtde;
};

// An entry invoice that gives quantity ("Cabeçalho").
struct NotaEntradaUsada {
    int nfcod = 0;
    int nfnum = 0;
    QString serie;
};

// The products of a loading map and the critique of its reading.
struct MapaCarregamento {
    QString numero;     // NUMCAR
    QString emissao;    // DTEMISS
    QList<ItemCarregamento> itens;
    QString critica;    // the boxed text shown to the user
    int criticas = 0;   // products whose code no supplier's register knows
};

// The largest map read; a longer one is refused.
constexpr int MaximoProdutosMapa = 2000;

// Reads a loading map received from outside (no document type declaration,
// size bounded) and looks each product up by its supplier code in the
// company. Raises Exception naming the file when it cannot be read.
MapaCarregamento LeMapaCarregamento(const QByteArray &conteudo, const QString &arquivo, int empresa);

struct DistribuicaoDevolucao {
    QList<ItemCarregamento> carregamento;  // with notas and disponivel set
    QList<LinhaDevolucao> linhas;
    QList<NotaEntradaUsada> notas;         // in the order first met
    QStringList avisos;                    // copies refused, one message each
};

// The supplier's entry lines of the product in the company that still have
// quantity to return (`disponivel`, in the line's own quantity), oldest
// issue first; parameters :0 supplier, :1 company, :2 product.
QString SqlEntradasDevolviveis();
// What the spread can still take of the product: the sum of those lines.
Decimal QtdeDevolvivel(int fornecedor, int empresa, int produto);
// Spreads each product's quantity over the supplier's entry lines in the
// company that still have quantity to return, oldest issue first, and
// copies each line used for the return operation.
DistribuicaoDevolucao DistribuiDevolucao(const QList<ItemCarregamento> &carregamento, int empresa, int fornecedor,
                                         int operacao);

// What the screen hands to the save.
struct DadosDevolucaoFornecedor {
    int empresa = 0;
    int usuario = 0;
    int fornecedor = 0;
    int operacao = 0;
    int transportadora = 0;
    int veiculo = 0;
    QString observacao;
    QString modelo = QStringLiteral("55");
    QString tipoFrete = QStringLiteral("0");
    QList<NotaEntradaUsada> notas;
    QList<LinhaDevolucao> linhas;
};

struct NotaDevolucaoGravada {
    int nfcod = 0;
    int nfnum = 0;
    QString nfserie;
    int entrada = 0;
};

// The screen's title, which the stock movements carry as their routine.
QString TituloDevolucaoFornecedor();

// Writes one return invoice per entry invoice used, with its lines, NF-e
// row, stock exits and observation, in one transaction (or inside the
// caller's). Raises Exception with the user's message when a check refuses
// it; then nothing is written.
QList<NotaDevolucaoGravada> GravaDevolucaoFornecedor(const DadosDevolucaoFornecedor &d);

} // namespace kv
