/*
 * Saves and deletes an import entry invoice held in TDMImportacao's cached datasets, moving stock,
 * last-entry costs, price suggestions, expenses and payables inside one transaction. Gravar first
 * checks the header, the instalments, the totals and the items. Inside the transaction it locks
 * the row, the declaration file and the stock rows, draws the own-issue number, stamps it on the
 * items and applies the header. It then posts suggestions, stock, expenses and payables in that
 * order. ExcluirNota reverses average cost, stock, last-entry data, lots and payables under the
 * same kind of locks and marks the invoice 'EX'. The servicoimportacao helpers build the stock
 * SQL: movements go through one parameterised function call, and `est` updates are column
 * assignments appended after a no-op one.
 */
#include "purchasing/import/TServicoNFImportacao.h"

#include "core/Decodificadores.h"
#include "core/Mensagem.h"
#include "core/RotinasData.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/TPoliticaCusto.h"
#include "core/ValidarCampo.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "purchasing/entry/CamposEntrada.h"
#include "purchasing/entry/ConsultasEntrada.h"
#include "purchasing/entry/CustoItemEntrada.h"
#include "purchasing/entry/DespesasEntrada.h"
#include "purchasing/entry/EstoqueItemEntrada.h"
#include "purchasing/entry/ExclusaoEntrada.h"
#include "purchasing/entry/TPoliticaCustoMedio.h"
#include "purchasing/entry/GravacaoEntrada.h"
#include "purchasing/entry/PagarEntrada.h"
#include "purchasing/entry/PercorreLinhas.h"
#include "purchasing/entry/TServicoLancarSugestaoPreco.h"
#include "purchasing/import/ItensDeclaracaoImportacao.h"
#include "purchasing/import/TDMImportacao.h"
#include "registers/RotinasCadastros.h"

#include <QStringList>
#include <QVariantList>

#include <optional>
#include <set>

namespace servicoimportacao {

using kv::AtribuicoesEst;
using kv::Decimal;
using kv::DecimalCampo;
using kv::InteiroCampo;
using kv::TextoCampo;

// Seventeen positional parameters, :0 to :16, filled by movimento in that order. The casts make
// unit, nature, status, origin, history and kind arrive as text, and multiplier and quantity as
// numeric.
const char *const kMovimento =
    "select f_insert_estmv(:0,:1,:2,cast(:3 as text),cast(:4 as text),cast(:5 as numeric),cast(:6 as text),"
    "cast(:7 as text),cast(:8 as numeric),cast(:9 as text),cast(:10 as text),:11,:12,:13,:14,cast(:15 as text),:16);";

// Status 'G' or 'GC', after trimming, makes the operation managerial. Only then do postings and
// reversals change the purchase and blocked quantities, and only then does a posting write the
// last-entry identity.
bool gerencial(const DadosOperacao &op)
{
    const QString s = op.status.trimmed();
    return s == QLatin1String("G") || s == QLatin1String("GC");
}

// The packaging's units of the item: quantity x multiplier.
Decimal unidades(const TDataSet &item)
{
    // For example, 2 packages of a packaging with multiplier 12 give 24 units; a zero result is
    // what conferirItens refuses.
    return DecimalCampo(item, "nfiqtde") * DecimalCampo(item, "nfiuvemult");
}

QVariant porUnidade(const Decimal &valor, const Decimal &unidades)
{
    // Four decimals with ties to even: a value of 100.00 over 3 units gives 33.3333.
    return valor.divide(unidades, 4, kv::Rounding::HalfEven).toVariant();
}

// The per-unit values and credits of an entry line, as a posting writes
// them into `est`; `unidades` is never zero (the save refuses such items).
AtribuicoesEst valoresUltimaEntrada(const TDataSet &linha, const Decimal &u)
{
    // Rates (IPI, ICMS, PIS plus COFINS) are stored as they stand, while money values are divided
    // by the units. With 24 units, an item value of 240.00 writes estvlnfultentr 10.0000. Other
    // expenses, non-apportioned expenses and insurance go into one column, and the IPI value fills
    // both the value and the credit column.
    const auto v = [&linha](const char *c) { return DecimalCampo(linha, c); };
    return {
        {QStringLiteral("estvlnfultentr"), porUnidade(v("nfivl"), u)},
        {QStringLiteral("estvlfreteultentr"), porUnidade(v("nfivlfrete"), u)},
        {QStringLiteral("estvldescultentr"), porUnidade(v("nfivldesc"), u)},
        {QStringLiteral("estperccredipiultentr"), v("nfialiqipi").toVariant()},
        {QStringLiteral("estvlipiultentr"), porUnidade(v("nfivlipi"), u)},
        {QStringLiteral("estvlstultentr"), porUnidade(v("nfivlicmsst"), u)},
        {QStringLiteral("estvloutrosdespfornultentr"), porUnidade(v("nfivloutrasdespforn"), u)},
        {QStringLiteral("estvloutrosultentr"),
         porUnidade(v("nfivloutrasdesp") + v("nfivldespnrat") + v("nfivlseguro"), u)},
        {QStringLiteral("estcustocompra"), porUnidade(v("nficustocompra"), u)},
        {QStringLiteral("estperccredicmsultentr"), v("nfialiqicms").toVariant()},
        {QStringLiteral("estvlcredicmsultentr"), porUnidade(v("nfivlicms"), u)},
        {QStringLiteral("estperccredpiscofinsultentr"), (v("nfialiqpis") + v("nfialiqcofins")).toVariant()},
        {QStringLiteral("estvlcredpiscofinsultentr"), porUnidade(v("nfivlpis") + v("nfivlcofins"), u)},
        {QStringLiteral("estcustoreal"), porUnidade(v("nficustoreal"), u)},
        {QStringLiteral("estvlcredipiultentr"), porUnidade(v("nfivlipi"), u)},
    };
}

// Date, number, supplier, series and units of the last entry.
AtribuicoesEst identidadeUltimaEntrada(const QDate &data, int numero, int parceiro, const QString &serie,
                                       const Decimal &u)
{
    // The units, not the keyed quantity, become the last-entry quantity, so 2 packages of 12
    // record 24.
    return {{QStringLiteral("estdtultentr"), data},
            {QStringLiteral("estnfultentr"), numero},
            {QStringLiteral("estforparcodultentr"), parceiro},
            {QStringLiteral("estserieultentr"), serie},
            {QStringLiteral("estqtdeultentr"), u.toVariant()}};
}

// The movement of the item of `nota` with the given nature, history and
// kind, recording the invoice it belongs to.
void movimento(const TDataSet &nota, const TDataSet &item, const DadosOperacao &op, const QString &origem,
               const char *natureza, const char *historico, const char *tipo, const char *funcao = "f_insert_estmv")
{
    // The function name in kMovimento is replaced by `funcao`, so f_insert_estpendmv receives the
    // same 17 arguments. The company, number, partner and key come from the invoice's current row
    // and the product and packaging from the item's, so both must be positioned on the intended
    // rows.
    ExecutaSQL(QString::fromLatin1(kMovimento).replace(QStringLiteral("f_insert_estmv"), QString::fromLatin1(funcao)),
               QVariantList{InteiroCampo(nota, "nfempparcod"), InteiroCampo(item, "nfiprocod"),
                            InteiroCampo(item, "nfiuvecod"), TextoCampo(item, "nfiuvedes"),
                            TextoCampo(item, "nfiuveun"), DecimalCampo(item, "nfiuvemult").toVariant(),
                            QString::fromLatin1(natureza), op.status.trimmed(),
                            DecimalCampo(item, "nfiqtde").toVariant(), origem, QString::fromUtf8(historico),
                            InteiroCampo(nota, "nfnum"), CodigoUsuario, InteiroCampo(nota, "nfparcod"), op.codigo,
                            QString::fromLatin1(tipo), InteiroCampo(nota, "nfcod")});
}

// A customer's return of damaged goods keeps its units pending until the
// damage is dealt with; its deletion takes them back.
bool avariaPendente(const TDataSet &nota, const DadosOperacao &op)
{
    // Only a 'DC' operation qualifies, and the condition short-circuits, so the return reason's
    // tdvnf_trataavaria is read only for such operations and must be 'S'.
    return op.tipoOperacao.trimmed() == QLatin1String("DC")
           && RetornaValor(QStringLiteral("select tdvnf_trataavaria from tdvnf where tdvnf_id = :0"),
                           InteiroCampo(nota, "nfmotivdevolnfcod"))
                      .toString()
                      .trimmed()
                  == QLatin1String("S");
}

Decimal soma(TDataSet &linhas, const char *coluna)
{
    // An inactive or empty dataset gives a zero total without being scrolled.
    Decimal total;
    if (linhas.Active() && !linhas.IsEmpty())
        kv::PercorreLinhas(linhas, [&] { total += DecimalCampo(linhas, coluna); });
    return total;
}

void define(TDataSet &ds, const char *campo, const QVariant &valor)
{
    // Every caller here puts the dataset in edit or insert state first.
    ds.FieldByName(QString::fromLatin1(campo))->SetValue(valor);
}

} // namespace servicoimportacao

// Origem is recorded as the origin of each stock movement and as the routine of a lot deletion.
TServicoNFImportacao::TServicoNFImportacao(const QString &origem, TDMImportacao *dm) : Origem(origem), DM(dm) {}

void TServicoNFImportacao::Novo()
{
    AbreTabela(&DM->QNF);
    DM->QNF.Insert();
}

void TServicoNFImportacao::Alterar()
{
    // A header with a number has already been saved and numbered, so it is refused for editing.
    if (kv::InteiroCampo(DM->QNF, "nfnum") > 0)
        throw Exception(QString::fromUtf8(kv::MensagemImportacaoNaoAlteravel));
    DM->QNF.Edit();
}

void TServicoNFImportacao::conferirItens()
{
    // A good read from a declaration has no quantity or packaging until the
    // item dialog completes it; its per-unit cost and stock have no value.
    TDataSet &itens = DM->QNFI;
    QStringList incompletos;
    int posicao = 0;
    kv::PercorreLinhas(itens, [&] {
        ++posicao;
        // Rows are counted from 1 in traversal order, so a second row with no packaging multiplier
        // is listed as "2 - <description>".
        if (servicoimportacao::unidades(itens).isZero())
            incompletos << QStringLiteral("%1 - %2")
                               .arg(posicao)
                               .arg(itens.FieldByName(QStringLiteral("prodes"))->AsString().trimmed());
    });
    // The message lists one incomplete item per line.
    if (!incompletos.isEmpty())
        throw Exception(QStringLiteral("Informe a quantidade e a embalagem do(s) item(ns):\r\n")
                        + incompletos.join(QStringLiteral("\r\n")));
}

// The account and cost centre go to the expense and payable postings. An engaged observation is
// written even when it is empty, and a disengaged one leaves the stored observation untouched.
void TServicoNFImportacao::Gravar(int conta, int centroCusto, const std::optional<QString> &observacao)
{
    using namespace servicoimportacao;
    TQuery &nf = DM->QNF;
    TQuery &itens = DM->QNFI;
    const DadosOperacao &op = DM->Operacao;
    const QString tipo = op.tipoOperacao.trimmed();
    const QDateTime agora = Agora();
    // A browsing header goes into edit so the fields set below can change; the Post after the
    // checks closes the edit.
    if (nf.State() == dsBrowse)
        nf.Edit();

    // The checks run in order and stop at the first failure, all before the transaction starts.
    // When the operation generates payables, at least one instalment row is required.
    VerificarCamposObrigatorios(&DM->DsNF);
    if (op.geraCPR && (!DM->QCPRPg.Active() || DM->QCPRPg.IsEmpty()))
        throw Exception(QStringLiteral("Informe as condições de pagamento."));
    TField *emissao = nf.FieldByName(QStringLiteral("nfdtemi"));
    TField *saida = nf.FieldByName(QStringLiteral("nfdtsai"));
    if (kv::SaidaAntesDaEmissao(emissao->AsDateTime(), saida->AsDateTime()))
        throw TExcecaoDataSet(QStringLiteral("Data de emissão não pode ser posterior à data de saída."), emissao,
                              false);
    if (kv::DataPosteriorAoDia(emissao->AsDateTime(), agora))
        throw TExcecaoDataSet(QStringLiteral("Data de emissão não pode ser posterior à data atual."), emissao, false);
    if (kv::DataPosteriorAoDia(saida->AsDateTime(), agora))
        throw TExcecaoDataSet(QStringLiteral("A data de saída não pode ser posterior à data atual."), saida, false);
    ValidarCampo::NaoNulo(nf.FieldByName(QStringLiteral("nfvol")), QStringLiteral("Informe a Qtde do volume"));
    ValidarCampo::NaoNulo(nf.FieldByName(QStringLiteral("nfespecievolume")),
                          QStringLiteral("Informe a espécie do volume"));
    ValidarCampo::NaoNulo(nf.FieldByName(QStringLiteral("nfnumeracaovolume")),
                          QStringLiteral("Informe a numeração do volume"));
    kv::ConfereDespesasNaoRateadas(itens, DM->QNFOD);
    // The instalments' cprpgv, summed, must agree with the invoice total nfvl by
    // SomaParcelasConfere's rule.
    if (op.geraCPR && !kv::SomaParcelasConfere(soma(DM->QCPRPg, "cprpgv"), DecimalCampo(nf, "nfvl")))
        throw Exception(QString::fromUtf8(kv::MensagemSomaParcelas));
    QString campo;
    // Each triple pairs a label, a header column and the item column whose sum must match it. On a
    // mismatch the returned text is non-empty and `campo` names the header column that the
    // exception points at.
    const QString diferenca = kv::ConfereTotaisCabecalho(nf, itens,
                                                         {{"Vl Produtos", "nfvlpro", "nfivl"},
                                                          {"BC. ICMS", "nfbcicms", "nfibcicms"},
                                                          {"Vl. ICMS", "nfvlicms", "nfivlicms"},
                                                          {"BC ICMS ST", "nfbcicmsst", "nfibcicmsst"},
                                                          {"Vl. ICMS ST", "nfvlicmsst", "nfivlicmsst"},
                                                          {"Vl. Frete", "nfvlfrete", "nfivlfrete"},
                                                          {"Vl. Seguro", "nfvlseguro", "nfivlseguro"},
                                                          {"Vl. Desconto", "nfvldesc", "nfivldesc"},
                                                          {"Vl. IPI", "nfvlipi", "nfivlipi"},
                                                          {"Vl. Isento", "nfvlisento", "nfivlisento"}},
                                                         &campo);
    if (!diferenca.isEmpty())
        throw TExcecaoDataSet(diferenca, nf.FieldByName(campo), true);
    conferirItens();
    // Managerial FOB entries need a freight expense when the company's conf_critica_tfrete is 'S'.
    // The setting is read only when the three other conditions hold.
    if (gerencial(op) && TextoCampo(nf, "nftipofrete") == TipoFreteParaTexto(tfFOB)
        && !kv::ExisteDespesaFrete(DM->QNFOD)
        && RetornaValor(QStringLiteral("select conf_critica_tfrete from conf where confempparcod=:0"), CodigoEmpresa)
                   .toString()
                   .trimmed()
               == QLatin1String("S"))
        throw Exception(QStringLiteral("Lance a despesa com o frete!"));

    // An adjustment gets series AJ, both dates at the server's time, and every tax, freight,
    // insurance, other-expense and discount total at zero. Products value and invoice total both
    // become the items' nfivl sum, so items of 50.00 and 70.00 give 120.00.
    if (tipo == QLatin1String("AJ")) {
        define(nf, "nfserie", QStringLiteral("AJ"));
        const QDateTime servidor = DataHoraServidor();
        define(nf, "nfdtemi", servidor);
        define(nf, "nfdtsai", servidor);
        for (const char *c : {"nfbcicms", "nfvlicms", "nfbcicmsst", "nfvlicmsst", "nfvlfrete", "nfvlseguro",
                              "nfvloutrasdesp", "nfvlipi", "nfvldesc"})
            define(nf, c, Decimal().toVariant());
        const Decimal produtos = soma(itens, "nfivl");
        define(nf, "nfvlpro", produtos.toVariant());
        define(nf, "nfvl", produtos.toVariant());
    }
    // A customer return takes nfsupparcod from the rca row of the invoice's nfrcaparcod.
    if (tipo == QLatin1String("DC"))
        define(nf, "nfsupparcod",
               RetornaValor(QStringLiteral("select rcasupparcod from rca where rcaparcod = :0"),
                            InteiroCampo(nf, "nfrcaparcod")));
    // Every invoice saved here is marked as own issue.
    define(nf, "nftipoemissao", TipoEmissaoParaTexto(teProprio));
    // Zero or negative ICMS leaves a zero ICMS base.
    if (DecimalCampo(nf, "nfvlicms").sign() <= 0)
        define(nf, "nfbcicms", Decimal().toVariant());
    // This Post stores the header in the dataset's cached updates; it reaches the database with
    // ApplyUpdates inside the transaction.
    nf.Post();

    const int nfcod = InteiroCampo(nf, "nfcod");
    const int empresa = InteiroCampo(nf, "nfempparcod");
    // The number is drawn inside the transaction; a save that fails gives
    // the header back the number and series it had.
    const QVariant numeroAnterior = nf.FieldByName(QStringLiteral("nfnum"))->Value();
    const QVariant serieAnterior = nf.FieldByName(QStringLiteral("nfserie"))->Value();
    // This flag is set only once a number has been drawn, so the catch restores the previous
    // number and series only when the header was actually re-stamped.
    bool numerada = false;
    // Edits and posts the header's number and series in the cache. It both stamps the drawn pair
    // and puts back the previous one.
    const auto numera = [&nf](const QVariant &numero, const QVariant &serie) {
        nf.Edit();
        define(nf, "nfnum", numero);
        define(nf, "nfserie", serie);
        nf.Post();
    };
    // Everything up to ConfirmarTransacao is undone together. An exception of any type rolls back,
    // restores the number if one was drawn, and is rethrown.
    TControleTransacao::IniciarTransacao(this);
    try {
        // A stored invoice is numbered once: the second of two workstations
        // saving it waits here and then finds its number.
        if (nf.UpdateStatus() != usInserted
            && RetornaValor(QStringLiteral("select nfnum from nf where nfcod = :0 for update"), nfcod).toInt() > 0)
            throw Exception(QString::fromUtf8(kv::MensagemImportacaoNaoAlteravel));
        // One declaration file belongs to one live invoice: checked again
        // here, one save of the company at a time, since the screen's check
        // was made before another workstation could save the same file.
        const QString arquivo = TextoCampo(nf, "nfarquivoxml");
        if (!arquivo.isEmpty()) {
            // The advisory lock is keyed by the hash of the column name and by the company, and it
            // lasts until commit or rollback. Saves of the same company that carry a file queue
            // here; other companies do not wait.
            ExecutaSQL(QStringLiteral("select pg_advisory_xact_lock(hashtext('nf.nfarquivoxml'), :0)"), empresa);
            const QString usado = kv::ArquivoDeclaracaoUsado(arquivo, nfcod);
            if (!usado.isEmpty())
                throw Exception(usado);
        }
        // The own-issue number is drawn after every check and before
        // anything of the invoice is written, so that a save that fails
        // leaves no gap in the series: the items' stock rows first, then the
        // series' row, as every save that moves stock and numbers takes them.
        if (kv::OperacaoPostaEstoque(op))
            travarEstoque();
        // The number and series come from the company and the invoice's fiscal operation.
        const auto [numero, serie] = kv::NumeracaoPropria(empresa, InteiroCampo(nf, "nfopnfcod"));
        numerada = true;
        // An adjustment keeps its own series "AJ"; it only takes the number.
        numera(numero, tipo != QLatin1String("AJ") ? QVariant(serie) : nf.FieldByName(QStringLiteral("nfserie"))->Value());
        // The items carry the header's key, number and series.
        prepararItens();
        // The header is applied once the items carry its number; the items are applied only after
        // their stock postings.
        nf.ApplyUpdates();
        if (observacao)
            kv::GravaObservacaoEntrada(nfcod, *observacao);
        // The suggestions read the product's costs before this entry moves
        // them, and are undone with the rest of the save.
        lancarSugestoes();
        // Each item's stock posting runs with that item row current.
        kv::PercorreLinhas(itens, [&] { LancarEstoqueItem(agora); });
        itens.ApplyUpdates();
        lancarDespesas(agora, conta, centroCusto);
        DM->CriarRegistroNFe();
        lancarContasPagar(agora, conta, centroCusto);
        // A customer return adds this invoice's total to the returned invoice's nfvlcreddevol,
        // with null read as zero: 80.00 on top of 20.00 gives 100.00.
        if (tipo == QLatin1String("DC"))
            ExecutaSQL(QStringLiteral("update nf set nfvlcreddevol = coalesce(nfvlcreddevol,0) + cast(:0 as numeric) "
                                      "where nfcod = :1"),
                       QVariantList{DecimalCampo(nf, "nfvl").toVariant(), InteiroCampo(nf, "nfdevolnfcod")});
        ExecutaSQL(QStringLiteral("select f_tratar_bloqueada(:0)"), empresa);
        TControleTransacao::ConfirmarTransacao(this);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(this);
        if (numerada)
            numera(numeroAnterior, serieAnterior);
        throw;
    }
    // Cached updates are committed only after the transaction is confirmed. A failed save rethrows
    // before this point and leaves them pending.
    for (TQuery *q : {&DM->QNF, &DM->QNFE, &DM->QNFI, &DM->QNFOD, &DM->QCPR, &DM->QCPRPg})
        if (q->Active())
            q->CommitUpdates();
    // Re-running the after-scroll handler reloads the dependants of the saved header.
    DM->QNFAfterScroll(&nf);
}

// Runs after the header is numbered and before it is applied. Each item takes the header's key,
// number, series, company and partner, a sequence if it has none, and its cost figures. A failure
// cancels the row's edit, so the dataset is not left in edit state, and passes the error on to
// Gravar's rollback.
void TServicoNFImportacao::prepararItens()
{
    using namespace servicoimportacao;
    TQuery &nf = DM->QNF;
    TQuery &itens = DM->QNFI;
    const int nfcod = InteiroCampo(nf, "nfcod");
    int posicao = 0;
    kv::PercorreLinhas(itens, [&] {
        ++posicao;
        itens.Edit();
        try {
            const std::pair<const char *, const char *> chaves[] = {{"nfinfcod", "nfcod"},
                                                                    {"nfinfnum", "nfnum"},
                                                                    {"nfinfserie", "nfserie"},
                                                                    {"nfinfempparcod", "nfempparcod"},
                                                                    {"nfinfparcod", "nfparcod"}};
            for (const auto &[item, nota] : chaves)
                define(itens, item, nf.FieldByName(QString::fromLatin1(nota))->Value());
            // The price suggestions are keyed by the item's number.
            if (InteiroCampo(itens, "nfiseq") <= 0)
                define(itens, "nfiseq", posicao);
            // The purchase cost is the item's value nfivl.
            define(itens, "nficustocompra", DecimalCampo(itens, "nfivl").toVariant());
            // The real cost, computed with 'R' after the header keys are set, is stored both as
            // the real cost and as the suggested sale value.
            const QVariant real = CalculaCustoItemEntrada(&DM->DsNF, &DM->DsNFI, nfcod,
                                                          InteiroCampo(itens, "nfiprocod"), QLatin1Char('R'), 0);
            define(itens, "nficustoreal", real);
            define(itens, "nfivlvensug", real);
            if (DecimalCampo(itens, "nfivlicms").sign() <= 0)
                define(itens, "nfibcicms", Decimal().toVariant());
            itens.Post();
        } catch (...) {
            if (itens.State() == dsEdit)
                itens.Cancel();
            throw;
        }
    });
}

void TServicoNFImportacao::lancarSugestoes()
{
    using namespace servicoimportacao;
    const TQuery &nf = DM->QNF;
    TQuery &itens = DM->QNFI;
    const int nfcod = InteiroCampo(nf, "nfcod");
    TServicoLancarSugestaoPreco{nfcod};
    kv::PercorreLinhas(itens, [&] {
        // The per-unit cost is the real cost over the units at four decimals, so 240.00 over 24
        // units gives 10.0000. The units are non-zero because conferirItens refused the save
        // otherwise.
        kv::LancaSugestaoPreco(nfcod, InteiroCampo(itens, "nfiseq"), InteiroCampo(itens, "nfiprocod"),
                               InteiroCampo(itens, "nfiuvecod"),
                               DecimalCampo(itens, "nficustoreal").divide(unidades(itens), 4, kv::Rounding::HalfEven),
                               InteiroCampo(itens, "nfinfempparcod"));
    });
}

void TServicoNFImportacao::travarEstoque()
{
    // The items' stock rows before the first movement, in product order, as
    // every stock writer takes them: two saves never wait in a circle.
    TQuery &itens = DM->QNFI;
    // The set drops repeated products and sorts them, so items of products 12, 3 and 12 lock as
    // "{3,12}"; with no items the array is "{}".
    std::set<int> produtos;
    kv::PercorreLinhas(itens, [&] { produtos.insert(kv::InteiroCampo(itens, "nfiprocod")); });
    QStringList lista;
    for (int p : produtos)
        lista << QString::number(p);
    // The company and the array literal, cast to integer[], go to f_trava_estoque_produtos.
    ExecutaSQL(QStringLiteral("select f_trava_estoque_produtos(:0, cast(:1 as integer[]))"),
               QVariantList{kv::InteiroCampo(DM->QNF, "nfempparcod"),
                            QLatin1Char('{') + lista.join(QLatin1Char(',')) + QLatin1Char('}')});
}

// Called once per item with that item row current. Operations that do not post stock write
// nothing.
void TServicoNFImportacao::LancarEstoqueItem(const QDateTime &agora)
{
    using namespace servicoimportacao;
    const DadosOperacao &op = DM->Operacao;
    if (!kv::OperacaoPostaEstoque(op))
        return;
    const TQuery &nf = DM->QNF;
    const TQuery &item = DM->QNFI;
    const Decimal u = unidades(item);
    // The entry movement ('E') is written before the `est` update.
    movimento(nf, item, op, Origem, "E", "LANCAMENTO ENTRADA DE MERCADORIA", "ENTRADA MERCADORIA");

    QVariantList valores;
    // The no-op assignment lets every later clause start with a comma and keeps the UPDATE valid
    // when no clause is added.
    QString sql = QStringLiteral("Update est set estappcod = estappcod ");
    const QString tipo = op.tipoOperacao.trimmed();
    if (gerencial(op)) {
        // For cped operations the units lower estqtdecompra, so 24 units subtract 24.
        if (op.cped)
            sql += QStringLiteral(", estqtdecompra = estqtdecompra - Cast(") + kv::ParametroSQL(valores, u.toVariant())
                   + QStringLiteral(" as numeric)");
        // Adjustments and 'PA' entries skip the blocked quantity and the last-entry identity.
        // Other managerial entries add their units to estqtdebloq.
        if (tipo != QLatin1String("AJ") && tipo != QLatin1String("PA")) {
            sql += QStringLiteral(", estqtdebloq = estqtdebloq + Cast(") + kv::ParametroSQL(valores, u.toVariant())
                   + QStringLiteral(" as numeric)");
            sql += kv::TextoAtribuicoes(identidadeUltimaEntrada(agora.date(), InteiroCampo(nf, "nfnum"),
                                                                InteiroCampo(nf, "nfparcod"), TextoCampo(nf, "nfserie"),
                                                                u),
                                        valores);
        }
    }
    // Damaged units wait in pending stock, by a pending movement naming the
    // entry.
    if (avariaPendente(nf, op))
        movimento(nf, item, op, Origem, "E", "LANCAMENTO ENTRADA DE MERCADORIA", "ENTRADA MERCADORIA",
                  "f_insert_estpendmv");
    // For cv operations, this item's per-unit figures become the product's last-entry values.
    if (op.cv)
        sql += kv::TextoAtribuicoes(valoresUltimaEntrada(item, u), valores);
    // Only the item's product in the item's own company (nfinfempparcod, stamped by prepararItens)
    // is updated.
    sql += QStringLiteral(" Where (estprocod=") + kv::ParametroSQL(valores, InteiroCampo(item, "nfiprocod"));
    sql += QStringLiteral(") and (estempparcod= ") + kv::ParametroSQL(valores, InteiroCampo(item, "nfinfempparcod"))
           + QLatin1Char(')');
    ExecutaSQL(sql, valores);
}

// Does nothing when no expense changes are pending. The payable data is built once from the
// header, which by now has its number.
void TServicoNFImportacao::lancarDespesas(const QDateTime &agora, int conta, int centroCusto)
{
    using namespace servicoimportacao;
    TQuery &nf = DM->QNF;
    TQuery &despesas = DM->QNFOD;
    if (!despesas.Active() || !despesas.UpdatesPending() || despesas.IsEmpty())
        return;
    const auto dados = kv::DadosPagarEntrada::DaNota(nf, conta, centroCusto, agora);
    kv::PercorreLinhas(despesas, [&] {
        despesas.Edit();
        // Each expense takes the drawn number, the series and the partner of the invoice.
        define(despesas, "nfodnfnum", InteiroCampo(nf, "nfnum"));
        define(despesas, "nfodnfserie", TextoCampo(nf, "nfserie"));
        define(despesas, "nfodnfparcod", InteiroCampo(nf, "nfparcod"));
        despesas.Post();
        // Payables are posted only for expenses whose own fiscal operation has opnfcpr 'S'.
        if (RetornaValor(QStringLiteral("Select opnfcpr from opnf where opnfcod = :0"),
                         InteiroCampo(despesas, "nfodopnfcod"))
                .toString()
                .trimmed()
            == QLatin1String("S"))
            kv::LancaPagarDespesa(despesas, dados);
    });
    despesas.ApplyUpdates();
}

void TServicoNFImportacao::lancarContasPagar(const QDateTime &agora, int conta, int centroCusto)
{
    using namespace servicoimportacao;
    TQuery &parcelas = DM->QCPRPg;
    if (!DM->Operacao.geraCPR || !parcelas.Active() || !parcelas.UpdatesPending())
        return;
    // The instalments in the order they were keyed: 1, 2, 3 ...
    int numero = 0;
    kv::PercorreLinhas(parcelas, [&] {
        parcelas.Edit();
        define(parcelas, "cprpgcod", ++numero);
        parcelas.Post();
    });
    // The renumbered instalments are posted with data built from the numbered header.
    kv::LancaPagarEntrada(parcelas, kv::DadosPagarEntrada::DaNota(DM->QNF, conta, centroCusto, agora), false);
}

void TServicoNFImportacao::Excluir()
{
    // An EAbort is checked first and ends silently. Any other Exception is shown as a kind-4
    // message and not rethrown, while other exception types pass through.
    try {
        ExcluirNota();
    } catch (const EAbort &) {
        // The silent abort shows nothing.
    } catch (const Exception &e) {
        Mensagem(e.Message(), 4);
    }
}

void TServicoNFImportacao::ExcluirNota()
{
    using namespace servicoimportacao;
    TQuery &nf = DM->QNF;
    // Own-issue invoices are refused before any transaction starts.
    if (TextoParaTipoEmissao(TextoCampo(nf, "nftipoemissao")) == teProprio)
        throw Exception(QString::fromUtf8(kv::MensagemImportacaoPropria));
    const int nfcod = InteiroCampo(nf, "nfcod");
    // The session's company, not the header's, keys the lock, the checks and the 'EX' update.
    const int empresa = CodigoEmpresa;
    const DadosOperacao &op = DM->Operacao;
    TControleTransacao::IniciarTransacao(this);
    try {
        // The row stays locked to the end: a second deletion waits here and
        // then finds 'EX'.
        const QString status =
            RetornaValor(QStringLiteral("select nfsta from nf where nfcod = :0 and nfempparcod = :1 for update"),
                         QVariantList{nfcod, empresa})
                .toString()
                .trimmed();
        // An empty status is treated like 'EX'.
        if (status.isEmpty() || status == QLatin1String("EX"))
            throw Exception(QString::fromUtf8(kv::MensagemEntradaJaExcluida));
        // Runs with the status read under the lock, before any change is made.
        kv::ConfereDesfazEntrada(nfcod, empresa, op, status, kv::OperacaoPostaEstoque(op));
        // The average cost of this invoice is reversed whether or not the operation posts stock.
        kv::EstornaCustoMedio(QString::fromLatin1(kv::OrigemCustoMedioNota), nfcod);
        // Stock, item and lot reversals happen only for operations that post stock, with the stock
        // rows locked first in product order.
        if (kv::OperacaoPostaEstoque(op)) {
            travarEstoque();
            // Runs while nfsta is not yet 'EX', so restaurarUltimaEntrada's query can still find
            // this invoice as the product's latest entry.
            estornarItens(status);
            kv::ExclusaoEntrada lotes;
            lotes.nfcod = nfcod;
            lotes.empresa = InteiroCampo(nf, "nfempparcod");
            lotes.numero = InteiroCampo(nf, "nfnum");
            lotes.Rotina = Origem;
            lotes.Operacao = op;
            kv::BaixaLotesEntrada(lotes);
        }
        // The invoice's payables and those of its expense documents.
        kv::ExcluiPagarNota(nfcod, empresa);
        // The invoice is marked 'EX' only after every reversal succeeded within the transaction.
        ExecutaSQL(QStringLiteral("update nf set nfsta = 'EX' where nfcod = :0 and nfempparcod = :1"),
                   QVariantList{nfcod, empresa});
        ExecutaSQL(QStringLiteral("select f_tratar_bloqueada(:0)"), empresa);
        TControleTransacao::ConfirmarTransacao(this);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(this);
        throw;
    }
    // Opening runs the after-scroll handler on the invoice's row; with no row
    // the dependants are reloaded empty.
    nf.Close();
    AbreTabela(&nf);
    if (nf.IsEmpty())
        DM->QNFAfterScroll(&nf);
}

// Per item, the counterpart of LancarEstoqueItem. It writes an 'S' cancellation movement and, for
// cped, gives back the purchase quantity. The blocked units are removed only when the locked
// status is 'NA', the pending movement is reversed for damaged returns, and the last-entry data is
// restored.
void TServicoNFImportacao::estornarItens(const QString &status)
{
    using namespace servicoimportacao;
    const DadosOperacao &op = DM->Operacao;
    const TQuery &nf = DM->QNF;
    TQuery &itens = DM->QNFI;
    // Computed once, since it depends only on the header and the operation.
    const bool pendente = avariaPendente(nf, op);
    kv::PercorreLinhas(itens, [&] {
        movimento(nf, itens, op, Origem, "S", "CANCELAMENTO DE ENTRADA DE MERCADORIA", "CANCELAMENTO");
        const Decimal u = unidades(itens);
        QVariantList valores;
        QString sql = QStringLiteral("Update est set estappcod = estappcod ");
        if (gerencial(op)) {
            if (op.cped)
                sql += QStringLiteral(", estqtdecompra = estqtdecompra + Cast(")
                       + kv::ParametroSQL(valores, u.toVariant()) + QStringLiteral(" as numeric)");
            // Only status 'NA' takes the units back out of estqtdebloq.
            if (status == QLatin1String("NA"))
                sql += QStringLiteral(", estqtdebloq = estqtdebloq - Cast(") + kv::ParametroSQL(valores, u.toVariant())
                       + QStringLiteral(" as numeric)");
            // The accounting stock of a 'GC' entry goes back with the
            // reversing movement itself.
        }
        if (pendente)
            movimento(nf, itens, op, Origem, "S", "CANCELAMENTO DE ENTRADA DE MERCADORIA", "CANCELAMENTO",
                      "f_insert_estpendmv");
        sql += restaurarUltimaEntrada(valores);
        sql += QStringLiteral(" Where estprocod=") + kv::ParametroSQL(valores, InteiroCampo(itens, "nfiprocod"));
        sql += QStringLiteral(" and estempparcod= ") + kv::ParametroSQL(valores, InteiroCampo(itens, "nfinfempparcod"));
        ExecutaSQL(sql, valores);
    });
}

// Returns assignment text for the product's last-entry columns and appends their values to
// `valores`. It returns empty text when the operation has no cv or when another invoice is the
// product's latest entry. Candidates are non-excluded managerial 'E' entries that are not
// adjustments and have cv 'S', newest by emission date, then by key.
QString TServicoNFImportacao::restaurarUltimaEntrada(QVariantList &valores)
{
    using namespace servicoimportacao;
    if (!DM->Operacao.cv)
        return QString();
    const TQuery &itens = DM->QNFI;
    const int nfcod = InteiroCampo(DM->QNF, "nfcod");
    const QString entradas = QStringLiteral(
        "select nfcod, nfinfnum, nfinfserie, nfinfparcod, nfdtemi, nfiqtde, nfiuvemult, nfivl, nfivlfrete, nfivlipi, "
        "nfivldesc, nfivlicmsst, nfivloutrasdesp, nfivloutrasdespforn, nficustocompra, nficustoreal, nfivldespnrat, "
        "nfialiqicms, nfivlicms, nfivlseguro, nfialiqipi, nfialiqpis, nfialiqcofins, nfivlpis, nfivlcofins "
        "from nf join nfi on nfcod = nfinfcod join opnf on nfopnfcod = opnfcod "
        "where opnfnat = 'E' and opnftopnfcod <> 'AJ' and opnfsta in ('GC','G') and nfsta <> 'EX' and nfiprocod = :0 "
        "and nfinfempparcod = :1 and opnfcv = 'S' %1 order by nfdtemi desc, nfcod desc limit 1");
    const QVariantList produto{InteiroCampo(itens, "nfiprocod"), InteiroCampo(itens, "nfinfempparcod")};
    // With no extra filter this finds the product's latest entry.
    const auto ultima = AbreConsulta(entradas.arg(QString()), produto);
    // A later entry of the product keeps its data.
    if (!ultima->IsEmpty() && InteiroCampo(*ultima, "nfcod") != nfcod)
        return QString();
    // The latest entry other than this invoice supplies the restored values.
    const auto anterior =
        AbreConsulta(entradas.arg(QStringLiteral("and nfcod <> :2")), produto + QVariantList{nfcod});
    AtribuicoesEst atribuicoes;
    // An empty result or zero units leaves u at zero, which picks the clearing branch and avoids
    // dividing by zero.
    const Decimal u = anterior->IsEmpty() ? Decimal() : unidades(*anterior);
    if (u.isZero()) {
        // No other entry (or one with no units to divide by): the data of
        // the deleted one would stay behind; every column is cleared.
        for (auto &a : valoresUltimaEntrada(itens, Decimal(1)))
            atribuicoes.emplace_back(a.first, Decimal().toVariant());
        atribuicoes.emplace_back(QStringLiteral("estdtultentr"), QVariant());
        atribuicoes.emplace_back(QStringLiteral("estnfultentr"), QVariant());
        // The supplier takes 0 while the date, number and series take null.
        atribuicoes.emplace_back(QStringLiteral("estforparcodultentr"), 0);
        atribuicoes.emplace_back(QStringLiteral("estserieultentr"), QVariant());
        atribuicoes.emplace_back(QStringLiteral("estqtdeultentr"), Decimal().toVariant());
    } else {
        // A previous entry of 3 packages of 12 at 360.00 writes its date, number, partner and
        // series, 36 units, and estvlnfultentr 10.0000.
        atribuicoes = identidadeUltimaEntrada(anterior->FieldByName(QStringLiteral("nfdtemi"))->AsDateTime().date(),
                                              InteiroCampo(*anterior, "nfinfnum"),
                                              InteiroCampo(*anterior, "nfinfparcod"),
                                              TextoCampo(*anterior, "nfinfserie"), u);
        for (auto &a : valoresUltimaEntrada(*anterior, u))
            atribuicoes.push_back(std::move(a));
    }
    return kv::TextoAtribuicoes(atribuicoes, valores);
}
