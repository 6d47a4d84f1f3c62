#include "invoicing/issue/GravacaoOutrasNFs.h"

#include "core/Mensagem.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/ValidarCampo.h"
#include "platform/db/TDataSource.h"
#include "platform/db/Decimal.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Forms.h"
#include "sales/orders/ReservaEstoque.h"

#include <QVariantList>

#include <algorithm>
#include <vector>

namespace gravacaooutrasnfs {

using kv::Decimal;

const char *const kHistorico = "SAIDA DE OUTRAS NFES";
const char *const kHistoricoLote = "SAIDA DE MERCADORIA EM LANCAMENTO DE OUTRAS NFES";

int inteiro(const TDataSet &ds, const char *campo)
{
    return ds.FieldByName(QString::fromLatin1(campo))->AsInteger();
}

Decimal dec(const TDataSet &ds, const char *campo)
{
    return ds.FieldByName(QString::fromLatin1(campo))->AsDecimal();
}

QString texto(const TDataSet &ds, const char *campo)
{
    return ds.FieldByName(QString::fromLatin1(campo))->AsString().trimmed();
}

void copia(TDataSet &destino, const char *campoDestino, const TDataSet &origem, const char *campoOrigem)
{
    destino.FieldByName(QString::fromLatin1(campoDestino))
        ->SetValue(origem.FieldByName(QString::fromLatin1(campoOrigem))->Value());
}

bool sim(const QString &flag)
{
    return flag.trimmed().toUpper() == QLatin1String("S");
}

// The stock movements of the current item: its stock, its pending stock
// when the operation keeps one, and for a product kept in batches the
// batches given out earliest expiry first, each with its movement and its
// row in the invoice's batches.
void movimentaItem(const TDataSet &nf, const TDataSet &item, TDataSet &lotes, const DadosOperacao &operacao)
{
    const int empresa = CodigoEmpresa;
    const int produto = inteiro(item, "nfiprocod");
    const int embalagem = inteiro(item, "nfiuvecod");
    const QString descricao = texto(item, "nfiuvedes");
    const QString unidade = texto(item, "nfiuveun");
    const Decimal multiplicador = dec(item, "nfiuvemult");
    const Decimal quantidade = dec(item, "nfiqtde");
    const QString especie = operacao.status.trimmed();
    const int codigo = inteiro(nf, "nfcod");
    const QString titulo = kv::TituloOutrasNFs();
    const QString historico = QString::fromLatin1(kHistorico);
    const QVariantList comuns{empresa,
                              produto,
                              embalagem,
                              descricao,
                              unidade,
                              multiplicador.toVariant(),
                              QStringLiteral("S"),
                              especie,
                              quantidade.toVariant(),
                              titulo,
                              historico,
                              codigo,
                              CodigoUsuario};
    ExecutaSQL(QStringLiteral("select f_insert_estmv(:0,:1,:2,cast(:3 as text),cast(:4 as text),cast(:5 as numeric),"
                              "cast(:6 as text),cast(:7 as text),cast(:8 as numeric),cast(:9 as text),cast(:10 as "
                              "text),:11,:12,:13,:14,cast(:15 as text));"),
               comuns + QVariantList{inteiro(nf, "nfparcod"), operacao.codigo, historico});
    if (sim(operacao.estoquePendente))
        ExecutaSQL(QStringLiteral("select f_insert_estpendmv(:0,:1,:2,cast(:3 as text),cast(:4 as text),cast(:5 as "
                                  "numeric),cast(:6 as text),cast(:7 as text),cast(:8 as numeric),cast(:9 as text),"
                                  "cast(:10 as text),:11,:12);"),
                   comuns);
    if (!sim(RetornaValor(QStringLiteral("select estusacontrolelote from est where estprocod =:0 and estempparcod =:1 "),
                          QVariantList{produto, empresa})
                 .toString()))
        return;
    const auto apontados = AbreConsulta(
        QStringLiteral("select faploteempparcod, faploteprocod, faplotecod, faplotedes, faplotepartida, faplotedtfab, "
                       "faplotedtvenc, faplotelab, faploteqtdeped, faploteqtdedisp, faploteqtdeate from f_apontar_lote( "
                       ":0,:1,cast(:2 as numeric(14,4))) where faploteqtdeate>0"),
        QVariantList{empresa, produto, quantidade.multiply(multiplicador).toVariant()});
    for (; !apontados->Eof(); apontados->Next()) {
        const int lote = inteiro(*apontados, "faplotecod");
        const Decimal qtdeLote = dec(*apontados, "faploteqtdeate").divide(multiplicador);
        ExecutaSQL(QStringLiteral("select f_insert_estlotemv(:0,:1,:2,cast(:3 as text),cast(:4 as text),cast(:5 as "
                                  "numeric),:6,cast(:7 as text),cast(:8 as text),cast(:9 as numeric),cast(:10 as "
                                  "text),cast(:11 as text),:12,:13)"),
                   QVariantList{empresa, produto, embalagem, descricao, unidade, multiplicador.toVariant(), lote,
                                QStringLiteral("S"), especie, qtdeLote.toVariant(), titulo,
                                QString::fromLatin1(kHistoricoLote), codigo, CodigoUsuario});
        lotes.Append();
        lotes.FieldByName(QStringLiteral("nfilotecadusuparcod"))->SetAsInteger(CodigoUsuario);
        lotes.FieldByName(QStringLiteral("nfilotenfempparcod"))->SetAsInteger(inteiro(*apontados, "faploteempparcod"));
        copia(lotes, "nfilotenfparcod", item, "nfinfparcod");
        copia(lotes, "nfilotenfnum", item, "nfinfnum");
        copia(lotes, "nfilotenfserie", item, "nfinfserie");
        lotes.FieldByName(QStringLiteral("nfilotenfcod"))->SetAsInteger(codigo);
        copia(lotes, "nfiloteprocod", item, "nfiprocod");
        copia(lotes, "nfiloteuvecod", item, "nfiuvecod");
        copia(lotes, "nfiloteuvedes", item, "nfiuvedes");
        copia(lotes, "nfiloteuveun", item, "nfiuveun");
        copia(lotes, "nfiloteuvemult", item, "nfiuvemult");
        lotes.FieldByName(QStringLiteral("nfilotelotecod"))->SetAsInteger(lote);
        lotes.FieldByName(QStringLiteral("nfiloteqtde"))->SetAsDecimal(qtdeLote);
        lotes.FieldByName(QStringLiteral("nfilotepqtde"))->SetAsDecimal(qtdeLote);
        copia(lotes, "nfilotepuvecod", item, "nfipuvecod");
        copia(lotes, "nfilotepuvedes", item, "nfipuvedes");
        copia(lotes, "nfilotepuveun", item, "nfipuveun");
        copia(lotes, "nfilotepuvemult", item, "nfipuvemult");
        copia(lotes, "nfiloteuvenf", item, "nfiuvenf");
        lotes.Post();
    }
}

// The stock rows of the items' products, taken in product order after the
// company's stock lock, before the first movement.
void travaEstoque(TDataSet &itens)
{
    std::vector<int> produtos;
    for (itens.First(); !itens.Eof(); itens.Next())
        produtos.push_back(inteiro(itens, "nfiprocod"));
    std::sort(produtos.begin(), produtos.end());
    produtos.erase(std::unique(produtos.begin(), produtos.end()), produtos.end());
    ExecutaSQL(QStringLiteral("select f_trava_estoque_empresa(:0)"), CodigoEmpresa);
    kv::TravaEstoqueProdutos(CodigoEmpresa, produtos);
}

} // namespace gravacaooutrasnfs

namespace kv {

QString TituloOutrasNFs()
{
    using namespace gravacaooutrasnfs;
    return QStringLiteral("SAÍDA DE OUTRAS NF's [v26.07.01.02]");
}

void ConfereCabecalhoOutraNF(TDataSource &cabecalho, const TDataSet &itens, TDataSet &nfe,
                             const DadosOperacao &operacao, const QString &modelo, const QString &frete)
{
    using namespace gravacaooutrasnfs;
    TDataSet &nf = *cabecalho.DataSet();
    nf.FieldByName(QStringLiteral("nfespecie"))->SetAsString(operacao.especie);
    nf.FieldByName(QStringLiteral("nfempparcod"))->SetAsInteger(CodigoEmpresa);
    nf.FieldByName(QStringLiteral("nfmodelo"))->SetAsString(modelo.left(2));
    nf.FieldByName(QStringLiteral("nftipofrete"))->SetAsString(frete.left(1));
    if (inteiro(nf, "nfopnfcod") <= 0)
        throw Exception(QStringLiteral("Informe a operação da nota fiscal."));
    if (!itens.Active() || itens.IsEmpty())
        throw Exception(QStringLiteral("Informe os itens da nota fiscal."));
    const QDate emissao = nf.FieldByName(QStringLiteral("nfdtemi"))->AsDateTime().date();
    const QDate saida = nf.FieldByName(QStringLiteral("nfdtsai"))->AsDateTime().date();
    const QDate hoje = DataHoraServidor().date();
    if (emissao.isValid() && saida.isValid() && saida < emissao)
        throw Exception(QStringLiteral("Data de emissão não pode ser posterior à data de saída."));
    if (emissao.isValid() && emissao > hoje)
        throw Exception(QStringLiteral("Data de emissão não pode ser posterior à data atual."));
    if (saida.isValid() && saida > hoje)
        throw Exception(QStringLiteral("A data de saída não pode ser posterior à data atual."));
    const qint64 dias = emissao.isValid() && saida.isValid() ? emissao.daysTo(saida) : 0;
    if (dias > 3 && dias < 11) {
        if (Mensagem(QStringLiteral("A data de saída pode estar errada. Ela supera em três dias a data de emissão. "
                                    "Deseja continuar?"),
                     16)
            != mrYes)
            throw EAbort();
    } else if (dias >= 11) {
        if (Mensagem(QStringLiteral("A data de saída não pode exceder em mais de dez dias a data de emissão! Deseja "
                                    "lançar mesmo assim?"),
                     16)
            != mrYes)
            throw EAbort();
    }
    nf.FieldByName(QStringLiteral("nftipoemissao"))->SetAsString(QStringLiteral("P"));
    VerificarCamposObrigatorios(&cabecalho);
    if (nfe.State() == dsInsert || nfe.State() == dsEdit)
        nfe.Post();
}

void NumeraOutraNF(TQuery &nf, int operacao)
{
    using namespace gravacaooutrasnfs;
    if (nf.State() != dsInsert && nf.State() != dsEdit)
        nf.Edit();
    if (inteiro(nf, "nfcod") < 1 || nf.State() == dsInsert)
        nf.FieldByName(QStringLiteral("nfcod"))
            ->SetAsInteger(RetornaValor(QStringLiteral("select nextval ('nf_nfcod_seq')")).toInt());
    // A save stopped for want of a number left the code drawn: the number
    // is still to be given.
    if (inteiro(nf, "nfnum") >= 1)
        return;
    const QVariantList numero = RetornaValor(QStringLiteral("select empresa,layout,numero,serie from f_seqnf(:0,:1) "),
                                             QVariantList{CodigoEmpresa, operacao})
                                    .toList();
    if (numero.value(2).toInt() <= 0)
        throw Exception(QStringLiteral("Não foi encontrado um número de nota para a operação :")
                        + QString::number(operacao));
    nf.FieldByName(QStringLiteral("nfnum"))->SetAsInteger(numero.value(2).toInt());
    nf.FieldByName(QStringLiteral("nfserie"))->SetAsString(numero.value(3).toString());
}

void GravaOutraNF(TQuery &nf, TQuery &nfi, TQuery &nfe, TQuery &nfilote, const DadosOperacao &operacao,
                  const QString &observacao, bool notaGravada)
{
    using namespace gravacaooutrasnfs;
    const bool movimenta = operacao.naoMovimentaEstoque.trimmed().toUpper() == QLatin1String("N");
    const int codigo = inteiro(nf, "nfcod");
    static int dono;
    TControleTransacao::IniciarTransacao(&dono);
    bool lotesNovos = false;
    try {
        nf.ApplyUpdates();
        ExecutaSQL(QStringLiteral("update nf set nfobs = :0 where nfcod =:1"), QVariantList{observacao, codigo});

        if (nfe.State() != dsInsert && nfe.State() != dsEdit)
            nfe.Edit();
        copia(nfe, "nfenfempparcod", nf, "nfempparcod");
        copia(nfe, "nfecadusuparcod", nf, "nfcadusuparcod");
        copia(nfe, "nfenfnum", nf, "nfnum");
        copia(nfe, "nfenfserie", nf, "nfserie");
        copia(nfe, "nfenfparcod", nf, "nfparcod");
        nfe.FieldByName(QStringLiteral("nfenfcod"))->SetAsInteger(codigo);
        nfe.Post();

        if (movimenta)
            travaEstoque(nfi);
        int sequencia = 0;
        for (nfi.First(); !nfi.Eof(); nfi.Next()) {
            // A stored invoice saved again has moved the stock of the items
            // it had; an item added since has no sequence yet.
            const bool itemNovo = !notaGravada || inteiro(nfi, "nfiseq") <= 0;
            nfi.Edit();
            copia(nfi, "nfinfempparcod", nf, "nfempparcod");
            copia(nfi, "nfinfnum", nf, "nfnum");
            copia(nfi, "nfinfserie", nf, "nfserie");
            copia(nfi, "nfinfparcod", nf, "nfparcod");
            nfi.FieldByName(QStringLiteral("nfinfcod"))->SetAsInteger(codigo);
            nfi.FieldByName(QStringLiteral("nfiseq"))->SetAsInteger(++sequencia);
            nfi.Post();
            if (movimenta && itemNovo) {
                lotesNovos = true;
                movimentaItem(nf, nfi, nfilote, operacao);
            }
        }
        nfe.ApplyUpdates();
        nfi.ApplyUpdates();
        nfilote.ApplyUpdates();
        TControleTransacao::ConfirmarTransacao(&dono);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(&dono);
        // The batches chosen in the failed attempt are chosen again on the
        // next one.
        if (lotesNovos)
            nfilote.CancelUpdates();
        throw;
    }
    for (TQuery *q : {&nf, &nfi, &nfe, &nfilote})
        q->CommitUpdates();
}

} // namespace kv
