/*
 * Gathers a product and its dependent rows into one cached module: the product, the company's
 * stock row, its suppliers, packagings, cut items, conversions and extra barcodes, each query with
 * its own update statements. Scrolling the product reopens every dependent query for its code, and
 * by the session company where the table has one. Inserting or editing the product opens the stock
 * row alongside it. The product's pre-post check validates product and stock, fills stamps and the
 * code, then posts the stock row; deletion applies the product and its barcodes in one
 * transaction.
 */
#include "registers/TDMProduto.h"

#include "core/Documentos.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/ValidarCampo.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "registers/RegrasProduto.h"
#include "registers/RotinasCadastros.h"

#include <QStringList>

namespace {

// Splits on commas only, with no trimming, so every list below must be written without spaces.
QStringList colunas(const char *lista)
{
    return QString::fromLatin1(lista).split(QLatin1Char(','));
}

// Product columns the update statements write; procod is the key.
const char *const colunasPro =
    "procod,prodes,proembmaster,prodeppcod,prosecpcod,procatcod,proscatcod,promarcascod,proref,proobs,profamcod,"
    "propesoliq,propesobruto,procadusuparcod,procadhorario,proaltusuparcod,proalthorario,proncm,proncmex,"
    "prodesreduzida,prouvenf,proarqfoto,probalanca,proqtdiavenc,procest,proespecificacao";
// Stock columns selected and written for the product and company pair.
const char *const colunasEst =
    "estprocod,estempparcod,estqtde,estqtderes,estqtdebloq,estqtdepend,estqtdediverg,estqtdecompra,estqtdecont,"
    "estqtdemin,estqtdepontoped,estappcod,estcecod,estdispfv,estdispven,estdisppdv,estforalinha,estendresumido,"
    "estenddeposito,estendrua,estendpredio,estendnivel,estendapto,estdtultentr,estqtdeultentr,estnfultentr,"
    "estserieultentr,estforparcodultentr,estvlnfultentr,estcustoreal,estcustocompra,estperccredicmsultentr,"
    "estvlcredicmsultentr,estvlstultentr,estvloutrosultentr,estvlipiultentr,estvlfreteultentr,estdtultcompra,"
    "estqtdeultcompra,estforparcodultcompra,estgenero,estrenasem,estclassiffiscal,estvlpautaicms,estvlpautast,"
    "estvlpautaicmsncontrib,estcstpiscofinscod,estvlpautapis,estvlpautacofins,estnatreceita,estcstipicod,"
    "estaliqipi,estvlpautaipi,estaprovcredicms,estusacontrolelote,estcalcdebcred";
// What the documents keep on the company row (the stock figures, the
// quantity on order, the last entry and purchase, the costs): written when a
// new row is inserted, never put back by a product's change.
const char *const colunasEstDosDocumentos =
    "estqtde,estqtderes,estqtdebloq,estqtdepend,estqtdediverg,estqtdecompra,estqtdecont,estdtultentr,"
    "estqtdeultentr,estnfultentr,estserieultentr,estforparcodultentr,estvlnfultentr,estcustoreal,estcustocompra,"
    "estperccredicmsultentr,estvlcredicmsultentr,estvlstultentr,estvloutrosultentr,estvlipiultentr,"
    "estvlfreteultentr,estdtultcompra,estqtdeultcompra,estforparcodultcompra";
// Selected with the stock row but left out of every update list, so nothing here writes them.
const char *const colunasEstSoLeitura =
    "estvldescultentr,estperccredpiscofinsultentr,estvlcredpiscofinsultentr,estvloutrosdespfornultentr";
const char *const colunasFPE =
    "fpeempparcod,fpeprocod,fpeforparcod,fpecodproforn,fpetipo,fpemult,fpefrete,fpeipi,fpest,fpeoutrasdesp,"
    "fpeoutrasdespforn,fpefretetipovalor,fpeipitipovalor,fpesttipovalor,fpeoutrasdesptipovalor,"
    "fpeoutrasdespforntipovalor,fpeqtmaster";
const char *const colunasUVE =
    "uvecod,uvetipo,uveprocod,uvecodbar,uvedes,uveun,uvemult,uvedivunit,uvepesoliq,uvepesobruto,uvevolume,"
    "uvepercdifpreco,uvedispven,uvedispfv,uvedispentr,uvedispetiq,uvelitro,uvepermitirvendafracionada,uvelargura,"
    "uvealtura,uveprofundidade";

// Common setup of each query: the shared connection, cached updates through its update object, and
// a data source with AutoEdit off.
void prepara(TQuery &q, const char *nome, const QString &sql, TUpdateSQL &us, TDataSource &ds)
{
    q.SetName(QString::fromLatin1(nome));
    q.SetDatabase(vuzov);
    q.SQL.SetText(sql);
    q.SetCachedUpdates(true);
    q.SetUpdateObject(&us);
    ds.SetDataSet(&q);
    ds.AutoEdit = false;
}

void obrigatorio(TQuery &q, const char *nome, TFieldType tipo, int tamanho = 0)
{
    // The column name is passed as its own label, so these fields show raw column names wherever
    // the label is used.
    kv::CampoCadastro(q, QString::fromLatin1(nome), tipo, tamanho, QString::fromLatin1(nome), true);
}

QString texto(TDataSet *ds, const char *campo)
{
    return ds->FieldByName(QString::fromLatin1(campo))->AsString();
}

int inteiro(TDataSet *ds, const char *campo)
{
    return ds->FieldByName(QString::fromLatin1(campo))->AsInteger();
}

kv::Decimal decimal(TDataSet *ds, const char *campo)
{
    return ds->FieldByName(QString::fromLatin1(campo))->AsDecimal();
}

QVariant confEmpresa(const char *coluna)
{
    // The column name is spliced into the SQL text, not bound; every caller in this file passes a
    // fixed literal.
    return RetornaValor(QStringLiteral("select %1 from conf where confempparcod = :0").arg(QLatin1String(coluna)),
                        CodigoEmpresa);
}

} // namespace

TDMProduto::TDMProduto(QObject *dono) : QObject(dono)
{
    prepara(QPro, "QPro", QStringLiteral("select *\nfrom pro\nwhere procod = :0"), UsPro, DsPro);
    kv::DefineAtualizacao(UsPro, QStringLiteral("pro"), colunas(colunasPro), {QStringLiteral("procod")});
    obrigatorio(QPro, "prodes", ftString, 254);
    obrigatorio(QPro, "prodeppcod", ftInteger);
    obrigatorio(QPro, "promarcascod", ftInteger);
    obrigatorio(QPro, "proncm", ftString, 254);

    // qtdedisp is derived on the server as stock minus reserved, blocked, pending and divergent
    // quantities. Example: 100 − 10 − 5 − 0 − 2 = 83.
    prepara(QEst, "QEst",
            QStringLiteral("select ") + QString::fromLatin1(colunasEst) + QLatin1Char(',') +
                QString::fromLatin1(colunasEstSoLeitura) +
                QStringLiteral(",\nestqtde-estqtderes-estqtdebloq-estqtdepend-estqtdediverg as qtdedisp\nfrom est\n"
                               "where estprocod = :0 and estempparcod = :1"),
            USEst, DsEst);
    // Keyed by product and company; the document-kept list is passed separately so the update
    // statement skips those columns.
    kv::DefineAtualizacao(USEst, QStringLiteral("est"), colunas(colunasEst),
                          {QStringLiteral("estprocod"), QStringLiteral("estempparcod")},
                          colunas(colunasEstDosDocumentos));
    obrigatorio(QEst, "estappcod", ftInteger);
    obrigatorio(QEst, "estcecod", ftInteger);
    obrigatorio(QEst, "estcstpiscofinscod", ftString, 4);
    // Filled by QEstCalcFields on each row's calculation.
    QEst.AddField(QStringLiteral("custorealCalculado"), ftFloat, fkCalculated);

    // The inner join with par brings in the supplier's name, so only rows whose supplier exists in
    // par are listed.
    prepara(QFPE, "QFPE",
            QStringLiteral("select fpe.*,pardes\nfrom fpe\njoin par on parcod = fpeforparcod\n"
                           "where fpeprocod=:0 and fpeempparcod =:1"),
            UsFPE, DsFPE);
    kv::DefineAtualizacao(UsFPE, QStringLiteral("fpe"), colunas(colunasFPE),
                          {QStringLiteral("fpeempparcod"), QStringLiteral("fpeprocod"), QStringLiteral("fpeforparcod")});
    obrigatorio(QFPE, "fpeempparcod", ftInteger);
    obrigatorio(QFPE, "fpeprocod", ftInteger);
    obrigatorio(QFPE, "fpeforparcod", ftInteger);
    obrigatorio(QFPE, "fpecodproforn", ftString, 50);
    obrigatorio(QFPE, "fpetipo", ftFixedChar, 1);
    obrigatorio(QFPE, "fpemult", ftFloat);
    obrigatorio(QFPE, "fpeqtmaster", ftFloat);

    prepara(QUVE, "QUVE", QStringLiteral("select * \nfrom uve\nwhere uveprocod =:0"), UsUVE, DsUVE);
    kv::DefineAtualizacao(UsUVE, QStringLiteral("uve"), colunas(colunasUVE), {QStringLiteral("uvecod")});
    // Display text of the packaging type, filled by QUVECalcFields.
    QUVE.AddField(QStringLiteral("tipo"), ftString, fkCalculated, 20);

    // prodes here is the item's description, joined through procorteitemprocod.
    prepara(QProCorte, "QProCorte",
            QStringLiteral("select procorte.*,prodes\nfrom procorte\njoin pro on procod = procorteitemprocod\n"
                           "where procorteprincprocod = :0"),
            USProCorte, DsProCorte);
    kv::DefineAtualizacao(USProCorte, QStringLiteral("procorte"),
                          colunas("procorteprincprocod,procorteitemprocod,procortepercdesag"),
                          {QStringLiteral("procorteprincprocod"), QStringLiteral("procorteitemprocod")});
    obrigatorio(QProCorte, "procorteitemprocod", ftInteger);

    // prodes here is the converted product's description, joined through proconvertmpprocod.
    prepara(QProConversao, "QProConversao",
            QStringLiteral("select proconvert.*,prodes\nfrom proconvert\njoin pro on procod = proconvertmpprocod\n"
                           "where proconvertprocod= :0"),
            UsProConversao, DsProConversao);
    kv::DefineAtualizacao(UsProConversao, QStringLiteral("proconvert"),
                          colunas("proconvertprocod,proconvertmpprocod,proconvertmult,proconvertcadusuparcod,"
                                  "proconvertcadhorario,proconvertaltusuparcod,proconvertalthorario"),
                          {QStringLiteral("proconvertprocod"), QStringLiteral("proconvertmpprocod")});

    // Extra barcodes, keyed by cbcod alone.
    prepara(QCB, "QCB", QStringLiteral("Select *\nFrom cb\nwhere cbprocod = :0"), UsCB, DsCB);
    kv::DefineAtualizacao(UsCB, QStringLiteral("cb"), colunas("cbcod,cbprocod,cbtcbdes"), {QStringLiteral("cbcod")});

    QPro.BeforePost = [this](TDataSet *d) { QProBeforePost(d); };
    QPro.BeforeDelete = [this](TDataSet *d) { QProBeforeDelete(d); };
    QPro.AfterDelete = [this](TDataSet *d) { QProAfterDelete(d); };
    QPro.AfterScroll = [this](TDataSet *d) { QProAfterScroll(d); };
    QPro.AfterInsert = [this](TDataSet *d) { QProAfterInsert(d); };
    QPro.AfterEdit = [this](TDataSet *d) { QProAfterEdit(d); };
    QFPE.BeforePost = [this](TDataSet *d) { QFPEBeforePost(d); };
    QUVE.BeforePost = [this](TDataSet *d) { QUVEBeforePost(d); };
    QUVE.BeforeDelete = [this](TDataSet *d) { QUVEBeforeDelete(d); };
    QProCorte.BeforePost = [this](TDataSet *d) { QProCorteBeforePost(d); };
    QProConversao.BeforePost = [this](TDataSet *d) { QProConversaoBeforePost(d); };
    QEst.OnNewRecord = [this](TDataSet *d) { QEstNewRecord(d); };
    QFPE.OnNewRecord = [this](TDataSet *d) { QFPENewRecord(d); };
    QUVE.OnNewRecord = [this](TDataSet *d) { QUVENewRecord(d); };
    QCB.OnNewRecord = [this](TDataSet *d) { QCBNewRecord(d); };
    QUVE.OnCalcFields = [this](TDataSet *d) { QUVECalcFields(d); };
    QEst.OnCalcFields = [this](TDataSet *d) { QEstCalcFields(d); };
    // The filters compare against the texts set by FiltrarEmbalagens and FiltrarFornecedores; they
    // take effect only while the query's Filtered flag is on.
    QUVE.OnFilterRecord = [this](TDataSet *d, bool &aceita) { aceita = texto(d, "uvetipo") == m_filtroUVE; };
    QFPE.OnFilterRecord = [this](TDataSet *d, bool &aceita) { aceita = texto(d, "fpetipo") == m_filtroFPE; };
}

TDMProduto::~TDMProduto() = default;

// Not called by the constructor: until it runs, QEstCalcFields uses the initial value of
// m_credPisCofins rather than the company's emp setting.
void TDMProduto::DataModuleCreate()
{
    setObjectName(QString());
    m_credPisCofins =
        RetornaValor(QStringLiteral("select empaprovcredpiscofins from emp where empparcod = :0"), CodigoEmpresa)
            .toString() == QLatin1String("S");
}

void TDMProduto::AbrirPorProduto(TQuery *query)
{
    // Closing first makes the new parameter take effect on the reopen.
    query->Close();
    query->Params[0].SetValue(QPro.FieldByName(QStringLiteral("procod"))->Value());
    query->Open();
}

void TDMProduto::FiltrarEmbalagens(TTipoEmbalagem tipo)
{
    if (!QUVE.Active())
        AbrirPorProduto(&QUVE);
    // Controls are disabled around the switch, and the filter is turned off and on again so every
    // row is tested against the new text.
    QUVE.DisableControls();
    QUVE.SetFiltered(false);
    m_filtroUVE = TipoEmbalagemParaTexto(tipo);
    QUVE.SetFiltered(true);
    QUVE.EnableControls();
}

void TDMProduto::FiltrarFornecedores(TTipoFPE tipo)
{
    // Same pattern as the packagings, but the supplier query is opened by product and company.
    if (!QFPE.Active())
        AbrirPorProdutoEmpresa(&QFPE);
    QFPE.DisableControls();
    QFPE.SetFiltered(false);
    m_filtroFPE = TipoFPEParaTexto(tipo);
    QFPE.SetFiltered(true);
    QFPE.EnableControls();
}

void TDMProduto::ValidarDescricoes()
{
    kv::ValidaDescricoesProduto(inteiro(&QPro, "procod"), texto(&QPro, "prodes"), texto(&QPro, "prodesreduzida"));
}

void TDMProduto::ValidarReferencia()
{
    kv::ValidaReferenciaUnica(inteiro(&QPro, "procod"), texto(&QPro, "proref"));
}

void TDMProduto::ValidarCodigoProduto()
{
    kv::ValidaCodigoProdutoLivre(inteiro(&QPro, "procod"));
}

void TDMProduto::QProBeforePost(TDataSet *)
{
    // Order of checks: descriptions, the reference when the company demands it, the reference per
    // supplier, the application, the stock minimum, then required fields. Stamps and the code are
    // filled only after all of them pass.
    ValidarDescricoes();
    // The conf value is trimmed before conversion, so a stored ' 1 ' also turns the
    // unique-reference check on; any other value leaves it off.
    if (confEmpresa("conf_nfe_cof_ref_prod").toString().trimmed().toInt() == 1)
        ValidarReferencia();
    const QString referencia = texto(&QPro, "proref");
    // Only the supplier on QFPE's current row is checked: another product linked to that supplier
    // with the same reference refuses the save. Skipped when the reference is empty or the
    // supplier query is closed.
    if (!referencia.isEmpty() && QFPE.Active() &&
        ExisteRegistro(QStringLiteral("Select proref from pro join fpe on fpeforparcod = :0 and fpeprocod = procod "
                                      "and proref = :1 and procod <> :2"),
                       QVariantList{inteiro(&QFPE, "fpeforparcod"), referencia, inteiro(&QPro, "procod")}))
        throw Exception(QStringLiteral("Referência já cadastrada."));
    ValidarCampo::NaoNuloMaiorQueZero(QEst.FieldByName(QStringLiteral("estappcod")),
                                      QStringLiteral("Informe a aplicação do produto."));
    // Example: a minimum of 10 with an order point of 5 is refused; 10 and 10 pass.
    if (decimal(&QEst, "estqtdemin") > decimal(&QEst, "estqtdepontoped"))
        throw Exception(
            QStringLiteral("Qtde. de ponto de pedido deve ser maior ou igual a qtde. de estoque mínimo!"));
    VerificarCamposObrigatorios(&DsPro);
    VerificarCamposObrigatorios(&DsEst);

    // Server time, so every workstation stamps from the same clock.
    const QDateTime agora = DataHoraServidor();
    QPro.FieldByName(QStringLiteral("proalthorario"))->SetValue(agora);
    QPro.FieldByName(QStringLiteral("proaltusuparcod"))->SetAsInteger(CodigoUsuario);
    // Example: a product with no short description and prodes CAFE TORRADO E MOIDO 500G gets CAFE
    // TORRADO E MO, its first 17 characters.
    if (QPro.FieldByName(QStringLiteral("prodesreduzida"))->IsNull())
        QPro.FieldByName(QStringLiteral("prodesreduzida"))->SetAsString(texto(&QPro, "prodes").left(17));

    if (QPro.State() == dsInsert) {
        // The creation stamp is written only when empty, so an existing one is kept.
        if (QPro.FieldByName(QStringLiteral("procadusuparcod"))->IsNull()) {
            QPro.FieldByName(QStringLiteral("procadusuparcod"))->SetAsInteger(CodigoUsuario);
            QPro.FieldByName(QStringLiteral("procadhorario"))->SetValue(agora);
        }
        // A typed code is checked to be free; code 0 draws from seq_pro, with check digits added
        // by CodigoComDV when conf_usa_dv_kor is S.
        if (inteiro(&QPro, "procod") != 0) {
            ValidarCodigoProduto();
        } else {
            int codigo = RetornaValor(QStringLiteral("select nextval ('seq_pro')")).toInt();
            if (RetornaValor(QStringLiteral("select conf_usa_dv_kor from conf where confempparcod =:0 "),
                             CodigoEmpresa)
                    .toString() == QLatin1String("S"))
                codigo = CodigoComDV(codigo);
            QPro.FieldByName(QStringLiteral("procod"))->SetAsInteger(codigo);
        }
    }
    // The stock row is posted last, after every product check has passed, so a refusal leaves it
    // in its edit state.
    if (QEst.State() == dsInsert || QEst.State() == dsEdit)
        QEst.Post();
}

void TDMProduto::QProBeforeDelete(TDataSet *)
{
    const int procod = inteiro(&QPro, "procod");
    kv::RecusaExclusaoProdutoUsado(procod);
    // Kept because by AfterDelete the cursor has left the deleted row.
    m_codigoExcluido = procod;
}

void TDMProduto::QProAfterDelete(TDataSet *)
{
    // The product and its extra barcodes go together or not at all.
    vuzov->StartTransaction();
    try {
        QPro.ApplyUpdates();
        ExecutaSQL(QStringLiteral("delete from cb where cbprocod =:0"), m_codigoExcluido);
        vuzov->Commit();
    } catch (...) {
        vuzov->Rollback();
        // The database kept the product (something still names it): it
        // stays on the screen with no deletion left pending.
        QPro.CancelUpdates();
        throw;
    }
    // Clears the applied deletion from the cache only once it is committed.
    QPro.CommitUpdates();
}

void TDMProduto::AbrirPorProdutoEmpresa(TQuery *query)
{
    // Parameter 1 is always the session's company, so stock and supplier rows of other companies
    // never show.
    query->Close();
    query->Params[0].SetValue(QPro.FieldByName(QStringLiteral("procod"))->Value());
    query->Params[1].SetAsInteger(CodigoEmpresa);
    query->Open();
}

void TDMProduto::QProAfterScroll(TDataSet *)
{
    // Every dependent query follows the product that is now current; QEst and QFPE also follow the
    // company.
    AbrirPorProduto(&QProCorte);
    AbrirPorProduto(&QProConversao);
    AbrirPorProdutoEmpresa(&QFPE);
    AbrirPorProdutoEmpresa(&QEst);
    AbrirPorProduto(&QCB);
    AbrirPorProduto(&QUVE);
}

void TDMProduto::QProAfterInsert(TDataSet *)
{
    if (!QEst.Active())
        AbrirPorProdutoEmpresa(&QEst);
    // A new product always gets a new stock row for the company, which QProBeforePost posts.
    QEst.Insert();
}

void TDMProduto::QProAfterEdit(TDataSet *)
{
    if (!QEst.Active())
        AbrirPorProdutoEmpresa(&QEst);
    // The company may have no stock row yet for an existing product; one is inserted then,
    // otherwise the existing row is edited.
    if (QEst.IsEmpty())
        QEst.Insert();
    else
        QEst.Edit();
}

void TDMProduto::ValidarFornecedorPrincipal()
{
    const int fornecedor = inteiro(&QFPE, "fpeforparcod");
    TField *tipo = QFPE.FieldByName(QStringLiteral("fpetipo"));
    TField *codigo = QFPE.FieldByName(QStringLiteral("fpeforparcod"));
    TField *nome = QFPE.FieldByName(QStringLiteral("pardes"));
    // The rows on show, read without leaving the pending insert ...
    for (int i = 1; i <= kv::LinhasVisiveis(&QFPE); ++i) {
        // The current row and rows of the same supplier are skipped. Example: rows for supplier 10
        // as P, supplier 20 as A and the new supplier 30 as P: row 1 throws, naming supplier 10.
        if (i == QFPE.RecNo() || QFPE.ValueAt(i, codigo).toInt() == fornecedor)
            continue;
        if (QFPE.ValueAt(i, tipo).toString() == QLatin1String("P"))
            throw Exception(QStringLiteral("O fornecedor: ") + QFPE.ValueAt(i, codigo).toString() +
                            QStringLiteral(" - ") + QFPE.ValueAt(i, nome).toString() +
                            QStringLiteral(" já é o fornecedor principal."));
    }
    // ... and the stored principal rows a filter of alternatives hides.
    if (!QFPE.Filtered())
        return;
    // With a filter on, rows of the other type are hidden, so the stored table is asked for a
    // principal of this product and company held by another supplier.
    const QVariantList guardado =
        RetornaValor(QStringLiteral("select fpeforparcod,pardes from fpe join par on parcod = fpeforparcod where "
                                    "fpeprocod = :0 and fpeempparcod = :1 and fpetipo = 'P' and fpeforparcod <> :2 "
                                    "limit 1"),
                     QVariantList{inteiro(&QPro, "procod"), CodigoEmpresa, fornecedor})
            .toList();
    // An empty result reads as 0 and passes.
    if (guardado.value(0).toInt() > 0)
        throw Exception(QStringLiteral("O fornecedor: ") + guardado.value(0).toString() + QStringLiteral(" - ") +
                        guardado.value(1).toString() + QStringLiteral(" já é o fornecedor principal."));
}

void TDMProduto::QFPEBeforePost(TDataSet *)
{
    ValidarCampo::NaoNuloMaiorQueZero(QFPE.FieldByName(QStringLiteral("fpeforparcod")),
                                      QStringLiteral("Preencha o Código do Fornecedor"));
    ValidarCampo::NaoNulo(QFPE.FieldByName(QStringLiteral("fpecodproforn")),
                          QStringLiteral("Preencha o Código do produto nesse Fornecedor."));
    TField *mult = QFPE.FieldByName(QStringLiteral("fpemult"));
    ValidarCampo::NaoNulo(mult, QStringLiteral("Preencha o Multiplicador de Entrada para esse Fornecedor."));
    ValidarCampo::MaiorQueZero(mult, QStringLiteral("O Multiplicador de Entrada deve ser maior que zero."));
    // Only an inserted principal row runs the principal check; editing an existing row to P skips
    // it.
    if (QFPE.State() == dsInsert && texto(&QFPE, "fpetipo") == TipoFPEParaTexto(TTipoFPE::Principal))
        ValidarFornecedorPrincipal();
}

void TDMProduto::ValidarDescricaoEmbalagem()
{
    // Refuses when the query returns a packaging code above zero for this description; the
    // exception points at uvedes.
    if (RetornaValor(QStringLiteral("select uvecod as Descrição from uve where uvedes = :0       and uveprocod = :1 "
                                    "and uvecod <> :1 limit 1"),
                     QVariantList{texto(&QUVE, "uvedes"), inteiro(&QUVE, "uveprocod"), inteiro(&QUVE, "uvecod")})
            .toInt() > 0)
        throw TExcecaoDataSet(
            QStringLiteral("Esta Descrição de Embalagem já está sendo utilizada neste produto: "),
            QUVE.FieldByName(QStringLiteral("uvedes")), true);
}

void TDMProduto::ValidarCodigoBarras()
{
    const QString codbar = texto(&QUVE, "uvecodbar");
    if (codbar.isEmpty())
        return;
    const QVariantList achado =
        kv::EmbalagemComCodigoBarras(codbar, inteiro(&QUVE, "uveprocod"), inteiro(&QUVE, "uvecod"));
    // Passes when no positive product code came back, or when the company allows duplicate
    // barcodes with S.
    if (achado.value(0).toInt() <= 0 || confEmpresa("conf_permite_dupli_codbarras").toString() == QLatin1String("S"))
        return;
    throw TExcecaoDataSet(QStringLiteral("Este Código de Barras esta sendo usado no produto: ") +
                              achado.value(0).toString() + QLatin1Char(' ') + achado.value(1).toString() +
                              QStringLiteral(" na embalagem: ") + achado.value(2).toString(),
                          QUVE.FieldByName(QStringLiteral("uvecodbar")), true);
}

void TDMProduto::QUVEBeforePost(TDataSet *)
{
    // The description is checked first, so a row with both problems reports the description.
    ValidarDescricaoEmbalagem();
    ValidarCodigoBarras();
}

void TDMProduto::QUVEBeforeDelete(TDataSet *)
{
    kv::RecusaExclusaoEmbalagemUsada(inteiro(&QUVE, "uvecod"));
}

void TDMProduto::QProCorteBeforePost(TDataSet *)
{
    // Zero and negative percentages are refused alike.
    if (decimal(&QProCorte, "procortepercdesag").sign() <= 0)
        throw Exception(QStringLiteral("O percentual de desagregação do Item deve ser maior que Zero."));
}

void TDMProduto::QProConversaoBeforePost(TDataSet *)
{
    if (inteiro(&QProConversao, "proconvertmult") <= 0)
        throw Exception(QStringLiteral("O multiplicador do Item deve ser maior que Zero."));
    // The creation user and time are stamped on every post of a conversion, edits included.
    QProConversao.FieldByName(QStringLiteral("proconvertcadusuparcod"))->SetAsInteger(CodigoUsuario);
    QProConversao.FieldByName(QStringLiteral("proconvertcadhorario"))->SetValue(DataHoraServidor());
}

void TDMProduto::QEstNewRecord(TDataSet *DataSet)
{
    // estprocod copies the product's code as it stands when the stock row is created.
    auto campo = [DataSet](const char *nome) { return DataSet->FieldByName(QString::fromLatin1(nome)); };
    campo("estempparcod")->SetAsInteger(CodigoEmpresa);
    campo("estprocod")->SetAsInteger(inteiro(&QPro, "procod"));
    campo("estdispfv")->SetAsString(QStringLiteral("S"));
    campo("estdispven")->SetAsString(QStringLiteral("S"));
    campo("estqtdemin")->SetAsInteger(0);
    campo("estqtdepontoped")->SetAsInteger(0);
    campo("estqtdecompra")->SetAsInteger(0);
    // Read from the tax regime of the session's company, reached through emp.
    campo("estaprovcredicms")->SetValue(
        RetornaValor(QStringLiteral("select regtribaprovcredicms from regtrib join emp on regtribcod = "
                                    "empregtribcod where empparcod =:0"),
                     CodigoEmpresa));
    campo("estusacontrolelote")->SetAsString(QStringLiteral("N"));
}

void TDMProduto::QFPENewRecord(TDataSet *DataSet)
{
    DataSet->FieldByName(QStringLiteral("fpeempparcod"))->SetAsInteger(CodigoEmpresa);
    DataSet->FieldByName(QStringLiteral("fpeprocod"))->SetAsInteger(inteiro(&QPro, "procod"));
    // A new supplier link starts with multiplier 1, which passes QFPEBeforePost's above-zero
    // check.
    DataSet->FieldByName(QStringLiteral("fpemult"))->SetAsInteger(1);
}

void TDMProduto::QUVENewRecord(TDataSet *DataSet)
{
    auto campo = [DataSet](const char *nome) { return DataSet->FieldByName(QString::fromLatin1(nome)); };
    campo("uveun")->SetAsString(QStringLiteral("UN"));
    campo("uvemult")->SetAsInteger(1);
    campo("uvedivunit")->SetAsInteger(1);
    for (const char *zero : {"uvepesoliq", "uvepesobruto", "uvevolume", "uvelitro", "uvepercdifpreco"})
        campo(zero)->SetAsInteger(0);
    for (const char *sim : {"uvedispven", "uvedispfv", "uvedispetiq", "uvedispentr"})
        campo(sim)->SetAsString(QStringLiteral("S"));
    campo("uvepermitirvendafracionada")->SetAsString(QStringLiteral("N"));
}

void TDMProduto::QCBNewRecord(TDataSet *DataSet)
{
    DataSet->FieldByName(QStringLiteral("cbprocod"))->SetAsInteger(inteiro(&QPro, "procod"));
}

void TDMProduto::QUVECalcFields(TDataSet *DataSet)
{
    // Any type other than P, empty included, shows as Alternativa.
    DataSet->FieldByName(QStringLiteral("tipo"))
        ->SetAsString(texto(DataSet, "uvetipo") == QLatin1String("P") ? QStringLiteral("Principal")
                                                                       : QStringLiteral("Alternativa"));
}

void TDMProduto::QEstCalcFields(TDataSet *DataSet)
{
    // Depends on m_credPisCofins, which DataModuleCreate loads.
    DataSet->FieldByName(QStringLiteral("custorealCalculado"))
        ->SetAsDecimal(kv::CustoRealUltimaEntrada(DataSet, m_credPisCofins));
}
