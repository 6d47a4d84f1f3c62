/*
 * Drives the settlement of a retail order's open receivable instalments. Abre loads into
 * QueryCPRPG the instalments of the invoice found for the order and reopens the document list
 * QueryDoc. The user marks instalments, whose count and sum go to status bar 2, and may add
 * replacement documents, whose count and net sum go to bar 3. Bar 4 holds the differences,
 * recomputed after each change from the texts of bars 2 and 3, and PaineisAlterados, when set, is
 * called after that. Both lists cache their edits; Efetiva posts what is pending, then settles or
 * renegotiates, and resets the totals.
 */
#include "sales/orders/EfetivacaoPedidoVarejo.h"

#include "core/ComponentesDiversos.h"
#include "core/GanchosReceber.h"
#include "core/Mensagem.h"
#include "core/RotinasBematech.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "sales/orders/MarcacaoParcelas.h"
#include "sales/orders/RotinasPedido.h"

#include <QVariantList>

#include <vector>

namespace efetivacaopv {

using kv::Decimal;

TField *campoEf(TDataSet *ds, const char *nome)
{
    return ds->FieldByName(QString::fromLatin1(nome));
}

// The description a kind 1 statement gives for a code (empty without one).
QString descricaoEf(int posicao, const QVariant &codigo)
{
    // A null code gives an empty description without querying.
    if (codigo.isNull())
        return QString();
    // The kind 1 statement takes the code as its only parameter :0.
    return RetornaValor(kv::EfetivacaoPedidoPV::SQLBuscaColunaEfetivacao(posicao, 1), codigo).toString();
}

// A calculated description: the field, the grid position whose kind 1
// statement gives it, and the code it describes.
struct CalculadoEf {
    const char *campo;
    int posicao;
    const char *codigo;
};

// Each entry adds an 80-character calculated string field. One OnCalcFields handler then fills all
// of them, replacing any handler set before, so each dataset takes a single call with all of its
// descriptions.
void calculadosEf(TDataSet *ds, std::initializer_list<CalculadoEf> calculados)
{
    for (const CalculadoEf &c : calculados)
        ds->AddField(QString::fromLatin1(c.campo), ftString, fkCalculated, 80);
    // The list is copied into a vector because the initializer_list's array does not outlive this
    // call, while the handler runs on every record calculation later.
    ds->OnCalcFields = [lista = std::vector<CalculadoEf>(calculados)](TDataSet *d) {
        for (const CalculadoEf &c : lista)
            campoEf(d, c.campo)->SetAsString(descricaoEf(c.posicao, campoEf(d, c.codigo)->Value()));
    };
}

// A display label (UTF-8, since labels carry accents such as "Cobrança") and an optional display
// format, or null for none.
struct RotuloEf {
    const char *campo;
    const char *rotulo;
    const char *formato;
};

void rotulaEf(TDataSet *ds, std::initializer_list<RotuloEf> rotulos)
{
    // FindField skips names the dataset lacks instead of failing as FieldByName does.
    for (const RotuloEf &r : rotulos)
        if (TField *f = ds->FindField(QString::fromLatin1(r.campo))) {
            f->SetDisplayLabel(QString::fromUtf8(r.rotulo));
            if (r.formato)
                f->SetDisplayFormat(QString::fromLatin1(r.formato));
        }
}

QString formataEf(const Decimal &valor, const char16_t *mascara)
{
    return valor.format(mascara);
}

} // namespace efetivacaopv

using namespace efetivacaopv;

namespace kv {

EfetivacaoPedidoPV::EfetivacaoPedidoPV()
{
    QueryCPRPG.SetName(QStringLiteral("QueryCPRPG"));
    QueryCPRPG.SetDatabase(vuzov);
    // The four parameters are document number, series, partner and company, in the order Abre
    // fills them. Only instalments with status 'A' of CRC or CRO entries come back. The blank
    // one-character "check" column holds the mark "X" that novoDocumento tests.
    QueryCPRPG.SQL.SetText(QStringLiteral(
        "select \ncast('' as char(1)) as check,\ncprpgdvenc,cprpgtccod,cprpgv,cprpgdescv,\n"
        "cast(cprdocnum ||'-'|| cprdocserie ||'/'|| cprpgcod as varchar(10)) as parcela,\n"
        "cprdevparcod,cprpgnumdoc,cprpgbancod,cprpgag,\ncprpgcc,cprpgnn,cprpg_d_competencia,cpr_cart_codigo,\n"
        "cprrcaparcod,cprtipo,cprdocnum,cpr_notafiscal, \ncprpgcprcod,cprpgcod, cprpgcprempparcod,\n"
        "cpr_conta_id,cpr_cc_id,cprpgsta,cprpgfunparcod,\ncprpgdvenco,cprdemi,cprpg_arq_remessa,cprpgdpag\n"
        ",nfcarcod\n\nfrom cprpg\n  join cpr on cprpgcprcod=cprcod and cprpgcprempparcod=cprempparcod\n"
        "  and cprtipo in ('CRC','CRO')\n"
        "  left join nf on cprnfcod = nfcod\nwhere cprpgsta in ('A')  and\n           cprdocnum =:0 and  \n"
        "cprdocserie =:1 and \ncprparcod =:2 and \ncprempparcod =:3\n"
        "order by cprdocnum,cprdocserie,cprpgcprcod,cprpgcod"));
    // Edits stay in the dataset until applied by the settlement routines.
    QueryCPRPG.SetCachedUpdates(true);
    // The screen writes neither list: the statements stay empty.
    QueryCPRPG.SetUpdateObject(&USCPRPG);
    // With AutoEdit off, typing in a bound control does not put the instalment list into edit by
    // itself.
    DSCPRPG.SetDataSet(&QueryCPRPG);
    DSCPRPG.AutoEdit = false;
    // Payment type description from position 5, debtor name from 30 and trade name from 3 (both
    // from the debtor code), and account description from 13.
    calculadosEf(&QueryCPRPG, {{"tcdes", 5, "cprpgtccod"},
                               {"Devdes", 30, "cprdevparcod"},
                               {"DevFan", 3, "cprdevparcod"},
                               {"ContaDes", 13, "cpr_conta_id"}});
    // Labels, formats, read-only columns and date masks are applied after each opening.
    QueryCPRPG.AfterOpen = [](TDataSet *p) {
        rotulaEf(p, {{"check", "", nullptr},
                     {"cprpgdvenc", "Vencimento", nullptr},
                     {"cprpgtccod", "Cobrança", nullptr},
                     {"tcdes", ".", nullptr},
                     {"cprpgv", "Valor", "#,##0.00"},
                     {"cprpgdescv", "Desc", "#,##0.00"},
                     {"parcela", "Parcela", nullptr},
                     {"cprdevparcod", "Devedor", nullptr},
                     {"Devdes", ".", nullptr},
                     {"DevFan", "Fantasia", nullptr},
                     {"cprpgnumdoc", "Doc/Cheque", nullptr},
                     {"cprpgbancod", "Cod.Banco", nullptr},
                     {"cprpgag", "Agência", nullptr},
                     {"cprpgcc", "C.Corr", nullptr},
                     {"cprpgnn", "N.Número", nullptr},
                     {"cprpg_d_competencia", "D.Compet", nullptr},
                     {"cpr_conta_id", "Cod.Conta", nullptr},
                     {"ContaDes", "Conta", nullptr},
                     {"cprtipo", "Tipo", nullptr},
                     {"cpr_cart_codigo", "Carteira", nullptr},
                     {"cprdocnum", "N.Fiscal", nullptr},
                     {"cprrcaparcod", "RCA", nullptr},
                     {"cprpgcprcod", "CPR", nullptr},
                     {"cprpgcod", "CPRPG", nullptr},
                     {"cprpgcprempparcod", "Empresa", nullptr},
                     {"cprpgsta", "Sta", nullptr},
                     {"cprpgfunparcod", "Funcionario", nullptr},
                     {"cprpgdvenco", "Dt.Venc.Orig", nullptr},
                     {"cpr_notafiscal", "N.Fiscal", nullptr},
                     {"cprdemi", "Dt.Emis", nullptr},
                     {"cprpg_arq_remessa", "Arq.Remessa", nullptr},
                     {"cprpgdpag", "D.Pag", nullptr},
                     {"cpr_cc_id", "Centro de Custo", nullptr}});
        // Value, identity, debtor and status columns cannot be changed. Due date, collection,
        // document, bank and similar columns stay editable.
        for (const char *c : {"cprpgv", "parcela", "cprdevparcod", "cprtipo", "cprdocnum", "cprrcaparcod",
                              "cprpgcprcod", "cprpgcod", "cprpgcprempparcod", "cprpgsta", "cprpgfunparcod",
                              "cprpgdvenco"})
            campoEf(p, c)->SetReadOnly(true);
        for (const char *c : {"cprpgdvenc", "cprpgdpag"})
            campoEf(p, c)->SetEditMask(QStringLiteral("!99/99/0000;1;_"));
    };
    // Instalments are neither added nor removed here.
    QueryCPRPG.BeforeInsert = [](TDataSet *) { Abort(); };
    QueryCPRPG.BeforeDelete = [](TDataSet *) { Abort(); };
    // An instalment saved without a document number takes the invoice number.
    QueryCPRPG.BeforePost = [](TDataSet *p) {
        if (campoEf(p, "cprpgnumdoc")->AsString().trimmed().isEmpty())
            campoEf(p, "cprpgnumdoc")->SetAsString(campoEf(p, "cpr_notafiscal")->AsString());
    };

    QueryDoc.SetName(QStringLiteral("QueryDoc"));
    QueryDoc.SetDatabase(vuzov);
    // Only rows with doccod 0 are selected, the code novoDocumento also gives new documents.
    QueryDoc.SQL.SetText(QStringLiteral(
        "select docempparcod,doccod,doctipo,docsta,\n"
        "docdvenc,docv,doclanccredcli,docbaicredcli,docdesc,doctccod,docnum,docbancod,docag,\n"
        "doccc,docdlan,docdpag,docdbai,docdevparcod,docdsta,docjuros,\n"
        "docdvenco,docfunparcod,docrcaparcod,docnn,docdescb,docjurosb,\n"
        "doc_d_competencia,doc_cart_codigo,doc_conta_id,doc_notafiscal,\ndoc_arq_remessa,doc_cc_id,doc_cx_ef\n\n"
        "from doc\nwhere doccod = 0"));
    QueryDoc.SetCachedUpdates(true);
    QueryDoc.SetUpdateObject(&USDoc);
    // The columns the statements write. doclanccredcli and docbaicredcli are selected but are in
    // none of the statements.
    static const char *colunasDoc =
        "docempparcod,doccod,doctipo,docsta,docdvenc,docv,docdesc,doctccod,docnum,docbancod,docag,doccc,docdlan,"
        "docdpag,docdbai,docdevparcod,docdsta,docjuros,docdvenco,docfunparcod,docrcaparcod,docnn,docdescb,docjurosb,"
        "doc_d_competencia,doc_cart_codigo,doc_conta_id,doc_notafiscal,doc_arq_remessa,doc_cc_id,doc_cx_ef";
    const QStringList colunas = QString::fromLatin1(colunasDoc).split(u',');
    QStringList valores, atribuicoes;
    // Each column yields a value parameter and an assignment; for example "docv" gives ":docv" and
    // "docv = :docv".
    for (const QString &c : colunas) {
        valores << u':' + c;
        atribuicoes << c + QStringLiteral(" = :") + c;
    }
    USDoc.InsertSQL.SetText(QStringLiteral("insert into doc (%1) values (%2)")
                                .arg(colunas.join(u','), valores.join(u',')));
    // Update and delete find the stored row by the OLD values of company and code, so a row whose
    // key was edited is still found.
    USDoc.ModifySQL.SetText(QStringLiteral("update doc set %1 where docempparcod = :OLD_docempparcod and doccod = "
                                           ":OLD_doccod")
                                .arg(atribuicoes.join(u',')));
    USDoc.DeleteSQL.SetText(
        QStringLiteral("delete from doc where docempparcod = :OLD_docempparcod and doccod = :OLD_doccod"));
    DsDoc.SetDataSet(&QueryDoc);
    // Collection description from position 1, bank name from 8 and account description from 14.
    calculadosEf(&QueryDoc, {{"cobranca", 1, "doctccod"}, {"banco", 8, "docbancod"}, {"Conta", 14, "doc_conta_id"}});
    QueryDoc.AfterOpen = [](TDataSet *d) {
        rotulaEf(d, {{"docdvenc", "D.Venc", nullptr},
                     {"doctccod", "ID.Cobrança", nullptr},
                     {"cobranca", "Cobrança", nullptr},
                     {"docv", "Valor", "#,#00.00"},
                     {"docdesc", "Desc", "#,#00.00"},
                     {"docnum", "Documento", nullptr},
                     {"docbancod", "Cód.Banco", nullptr},
                     {"banco", "Banco", nullptr},
                     {"docag", "Agência", nullptr},
                     {"doccc", "C.Corr", nullptr},
                     {"docjuros", "Juros", "#,#00.00"},
                     {"docdescb", "Desc.B", "#,#00.00"},
                     {"docjurosb", "Juros.B", "#,#00.00"},
                     {"docnn", "N.Número", nullptr},
                     {"doc_d_competencia", "D.Competência", nullptr},
                     {"doc_cart_codigo", "Carteira", nullptr},
                     {"doc_conta_id", "Conta_ID", nullptr},
                     {"doc_notafiscal", "Nota Fiscal", nullptr},
                     {"doc_arq_remessa", "Arquivo de Remessa", nullptr},
                     {"doclanccredcli", "Lanc. Crédito", "#,#00.00"},
                     {"docbaicredcli", "Bai. Crédito", "#,#00.00"},
                     {"doc_cc_id", "Centro de Custo", nullptr}});
        // Due date, competence date, wallet and account are marked required.
        for (const char *c : {"docdvenc", "doc_d_competencia", "doc_cart_codigo", "doc_conta_id"})
            campoEf(d, c)->SetRequired(true);
        campoEf(d, "docdvenc")->SetEditMask(QStringLiteral("!99/99/0000;1;_"));
        campoEf(d, "docdvenc")->OnValidate = [](TField *f) { ValidaVencimentoDocumento(f); };
    };
    // The insert passes through novoDocumento to fill defaults, and the post through
    // antesGravarDocumento to check them.
    QueryDoc.OnNewRecord = [this](TDataSet *d) { novoDocumento(d); };
    QueryDoc.BeforePost = [this](TDataSet *d) { antesGravarDocumento(d); };
    // After a post only the differences refresh; the document totals are recomputed when the list
    // returns to browse.
    QueryDoc.AfterPost = [this](TDataSet *) { AtualizaDiferencas(); };
    QueryDoc.AfterDelete = [this](TDataSet *) {
        TotalizaDocumentos();
        AtualizaDiferencas();
    };
    // Returning to browse, after a post or a cancel, recomputes bar 3 before bar 4, since the
    // differences read bar 3's texts.
    DsDoc.OnStateChange = [this](TDataSource *) {
        if (QueryDoc.State() == dsBrowse) {
            TotalizaDocumentos();
            AtualizaDiferencas();
        }
    };

    // Odd cells are captions and the even cells hold values: 2 counts, 4 totals, and bar 3's cell
    // 6 the available credit. Bar 2 is the marked instalments, bar 3 the documents and bar 4 their
    // differences.
    m_paineis[2][1] = QStringLiteral("Qtde de documentos:");
    m_paineis[2][3] = QStringLiteral("Total Parcelas a Efetivar:");
    m_paineis[3][1] = QStringLiteral("Qtde de documentos:");
    m_paineis[3][3] = QStringLiteral("Total Parcelas:");
    m_paineis[3][5] = QStringLiteral("Crédito:");
    m_paineis[4][1] = QStringLiteral("Diferença de Qtdes.:");
    m_paineis[4][3] = QStringLiteral("Diferença dos Totais:");
    DataPagamento = DataHoraServidor();
    // Fills bars 2 and 3 with zero texts, so AtualizaDiferencas has numbers to read.
    ZeraTotais();
}

EfetivacaoPedidoPV::~EfetivacaoPedidoPV() = default;

QString EfetivacaoPedidoPV::Painel(int barra, int painel) const
{
    // Only bars 2 to 4 and cells 0 to 6 are answered; anything else gives an empty text.
    if (barra < 2 || barra > 4 || painel < 0 || painel > 6)
        return QString();
    return m_paineis[barra][painel];
}

void EfetivacaoPedidoPV::defineBarra(int barra, int painel, const QString &texto)
{
    // No range check; callers pass bars 2 to 4 and cells 2 to 6.
    m_paineis[barra][painel] = texto;
}

QString EfetivacaoPedidoPV::SQLBuscaColunaEfetivacao(int posicao, int tipo)
{
    // Kind 1 returns one description for the code :0. Any other kind returns a code and
    // description list whose code text is LIKE :0. Positions 3 and 30 return the same statement
    // for either kind, and an unknown position returns an empty text.
    switch (posicao) {
    case 1:
    case 5:
        return tipo == 1 ? QStringLiteral("Select tcdes from tc where tccod = :0")
                         : QStringLiteral("Select tccod as Código,tcdes as Descrição from tc where cast(tccod as "
                                          "varchar(254)) Like :0 order by tccod");
    case 8:
        return tipo == 1 ? QStringLiteral("Select bandes from ban where bancod = :0")
                         : QStringLiteral("Select bancod as Código,bandes as Descrição from ban where cast(bancod as "
                                          "varchar(254)) Like :0 order by bancod");
    case 11:
    case 13:
    case 14:
        return tipo == 1 ? QStringLiteral("Select distinct conta_descricao from conta where conta_id = :0 and "
                                          "conta_status<>'I' and conta_tipo in ('E','R')")
                         : QStringLiteral("Select distinct conta_id as Código,conta_descricao as Descrição, "
                                          "gc_descricao as grupo from conta join grupo_conta on conta_tipo in "
                                          "('E','R') and conta_gc_id = gc_id where cast(conta_id as varchar(254)) "
                                          "Like :0 and conta_status<>'I' order by conta_id");
    case 3:
        return QStringLiteral("select parfan from par where parcod=:0");
    case 30:
        return QStringLiteral("select pardes from par where parcod=:0");
    default:
        return QString();
    }
}

bool EfetivacaoPedidoPV::Abre(int pedido)
{
    // The first invoice item of the order in the session's company gives the invoice key. With no
    // row the values become 0 and empty texts.
    const QVariantList chave = RetornaValor(QStringLiteral("select nfinfnum,nfinfserie,nfinfparcod,nfinfempparcod "
                                                           "from nfi where nfippcod =:0 and nfinfempparcod =:1 "
                                                           "limit 1"),
                                            QVariantList{pedido, CodigoEmpresa})
                                   .toList();
    QueryCPRPG.DisableControls();
    // Controls are re-enabled before any failure propagates, so the grid is not left frozen.
    try {
        QueryCPRPG.Close();
        QueryCPRPG.Params[0].SetAsInteger(chave.value(0).toInt());
        QueryCPRPG.Params[1].SetAsString(chave.value(1).toString());
        QueryCPRPG.Params[2].SetAsInteger(chave.value(2).toInt());
        QueryCPRPG.Params[3].SetAsInteger(chave.value(3).toInt());
        QueryCPRPG.Open();
        QueryDoc.Close();
        QueryDoc.Open();
    } catch (...) {
        QueryCPRPG.EnableControls();
        throw;
    }
    QueryCPRPG.EnableControls();
    TituloMarca.clear();
    ZeraTotais();
    // True only when the order has open instalments.
    return !QueryCPRPG.IsEmpty();
}

void EfetivacaoPedidoPV::ZeraTotais()
{
    Total = Decimal();
    Quantidade = 0;
    // Counts are whole numbers, totals money.
    for (int barra : {2, 3}) {
        defineBarra(barra, 2, formataEf(Decimal(), u"##,#00"));
        defineBarra(barra, 4, formataEf(Decimal(), u"##,#00.00"));
    }
    AtualizaDiferencas();
}

void EfetivacaoPedidoPV::MarcaParcela()
{
    if (!QueryCPRPG.Active() || QueryCPRPG.IsEmpty())
        return;
    // Total is reloaded from bar 2's text, so the toggle continues from the sum shown. Afterwards
    // Total and Quantidade are written back to bar 2.
    Total = TextoParaValor(m_paineis[2][4]);
    Alterna(QueryCPRPG);
    defineBarra(2, 4, formataEf(Total, u"##,#00.00"));
    defineBarra(2, 2, formataEf(Decimal(Quantidade), u"##,#00"));
    AtualizaDiferencas();
}

void EfetivacaoPedidoPV::MarcaTodas()
{
    if (!QueryCPRPG.Active() || QueryCPRPG.IsEmpty())
        return;
    // Unlike MarcaParcela, this goes on from the Total member as it stands.
    MarcacaoParcelas::MarcaTodas(QueryCPRPG);
    defineBarra(2, 4, formataEf(Total, u"##,#00.00"));
    defineBarra(2, 2, formataEf(Decimal(Quantidade), u"##,#00"));
    AtualizaDiferencas();
}

bool EfetivacaoPedidoPV::LocalizaParcela(const QString &campo, const QString &texto)
{
    return LocalizaParcelaLista(QueryCPRPG, campo, texto);
}

void EfetivacaoPedidoPV::InsereDocumentoDaParcela()
{
    // The flag is raised only during Insert, when OnNewRecord runs novoDocumento, so that only
    // this document copies the instalment's company, type, collection, bank number and document
    // number. It is lowered before Post so later inserts do not.
    m_daParcela = true;
    try {
        QueryDoc.Insert();
        m_daParcela = false;
        QueryDoc.Post();
    } catch (...) {
        // On failure the flag is lowered and a pending insert is cancelled before rethrowing.
        m_daParcela = false;
        if (QueryDoc.State() == dsInsert)
            QueryDoc.Cancel();
        throw;
    }
}

void EfetivacaoPedidoPV::novoDocumento(TDataSet *d)
{
    TDataSet *p = &QueryCPRPG;
    // A document needs a current instalment marked "X". Otherwise Abort cancels the insert after
    // the message.
    if (!p->Active() || p->IsEmpty() || campoEf(p, "check")->AsString().trimmed() != QLatin1String("X")) {
        Mensagem(QStringLiteral("Indique o Parceiro padrão para a renegociação posicionando o cursor no registro "
                                "desejado."),
                 8);
        Abort();
    }
    auto copia = [&](const char *doc, const char *parcela) { campoEf(d, doc)->SetValue(campoEf(p, parcela)->Value()); };
    // New documents start with code 0 and status "LA", and with their discount and interest fields
    // at 0.
    campoEf(d, "doccod")->SetAsInteger(0);
    campoEf(d, "docsta")->SetAsString(QStringLiteral("LA"));
    campoEf(d, "docdsta")->SetAsDateTime(DataHoraServidor());
    copia("docdlan", "cprdemi");
    copia("docdevparcod", "cprdevparcod");
    copia("docrcaparcod", "cprrcaparcod");
    for (const char *c : {"docdesc", "docjuros", "docdescb", "docjurosb"})
        campoEf(d, c)->SetAsInteger(0);
    copia("doc_conta_id", "cpr_conta_id");
    copia("doc_cc_id", "cpr_cc_id");
    copia("doc_cart_codigo", "cpr_cart_codigo");
    copia("doc_notafiscal", "cpr_notafiscal");
    copia("doc_arq_remessa", "cprpg_arq_remessa");
    campoEf(d, "docfunparcod")->SetAsInteger(CodigoUsuario);
    copia("docdvenc", "cprpgdvenc");
    copia("doc_d_competencia", "cprpg_d_competencia");
    if (m_daParcela) {
        copia("docempparcod", "cprpgcprempparcod");
        copia("doctipo", "cprtipo");
        copia("doctccod", "cprpgtccod");
        copia("docnn", "cprpgnn");
        campoEf(d, "docnum")->SetAsString(campoEf(p, "cprdocnum")->AsString());
    } else {
        campoEf(d, "docempparcod")->SetAsInteger(CodigoEmpresa);
        campoEf(d, "doctipo")->SetAsString(QStringLiteral("CRC"));
    }
    // The value is bar 4's total difference. For example, marked instalments summing 300.00 and
    // documents summing 100.00 give a new document of 200.00.
    campoEf(d, "docv")->SetAsDecimal(TextoParaValor(m_paineis[4][4]));
    if (d->RecordCount() > 0)
        AtualizaDiferencas();
}

void EfetivacaoPedidoPV::antesGravarDocumento(TDataSet *d)
{
    TField *cobranca = campoEf(d, "doctccod");
    // A collection type of 0 is refused and the focus moves to its field.
    if (cobranca->AsInteger() == 0) {
        Mensagem(QStringLiteral("Informe o Tipo de Cobrança."), 4);
        cobranca->FocusControl();
        Abort();
    }
    // For a collection whose tctdoc is "BO", an empty document number takes the invoice number.
    if (RetornaValor(QStringLiteral("select tctdoc from tc where tccod=:0"), cobranca->AsInteger())
                .toString()
                .trimmed()
            == QLatin1String("BO")
        && campoEf(d, "docnum")->AsString().trimmed().isEmpty())
        campoEf(d, "docnum")->SetAsString(campoEf(d, "doc_notafiscal")->AsString());
    if (campoEf(d, "doc_conta_id")->AsInteger() == 0) {
        Mensagem(QStringLiteral("Informe a Conta."), 4);
        Abort();
    }
    // The original due date defaults to the due date.
    if (campoEf(d, "docdvenco")->IsNull())
        campoEf(d, "docdvenco")->SetValue(campoEf(d, "docdvenc")->Value());
}

bool EfetivacaoPedidoPV::ConfirmaVencimento()
{
    return ConfirmaVencimentoDocumento(campoEf(&QueryDoc, "docdvenc"));
}

Decimal EfetivacaoPedidoPV::creditoCliente()
{
    // The credit of the current document's debtor.
    return ValorDecimal(RetornaValor(QStringLiteral("select clicred from cli where cliparcod = :0"),
                                     campoEf(&QueryDoc, "docdevparcod")->AsInteger()));
}

Decimal EfetivacaoPedidoPV::somaCreditoUsado()
{
    Decimal soma;
    const TField *usado = campoEf(&QueryDoc, "docbaicredcli");
    // The document being inserted counts too.
    const int linhas = QueryDoc.RecordCount() + (QueryDoc.State() == dsInsert ? 1 : 0);
    for (int r = 1; r <= linhas; ++r) {
        Decimal v;
        // Null or non-numeric values are skipped.
        if (Decimal::fromVariant(QueryDoc.ValueAt(r, usado), &v))
            soma += v;
    }
    return soma;
}

Decimal EfetivacaoPedidoPV::CreditoDisponivel()
{
    return creditoCliente() - somaCreditoUsado();
}

bool EfetivacaoPedidoPV::ValidaCreditoDocumento(const QString &campo)
{
    // For example, with a credit of 500.00 and used credit of 350.00 plus 200.00, the 550.00
    // exceeds the credit: the message shows, the list goes into edit and the named field is
    // cleared. Within the credit, the remaining amount is shown in bar 3 cell 6.
    if (somaCreditoUsado() <= creditoCliente()) {
        defineBarra(3, 6, formataEf(CreditoDisponivel(), u"#,##0.00"));
        if (PaineisAlterados)
            PaineisAlterados();
        return true;
    }
    Mensagem(QStringLiteral("Crédito insuficiente para esse cliente. "), 4);
    if (QueryDoc.State() == dsBrowse)
        QueryDoc.Edit();
    QueryDoc.FieldByName(campo)->Clear();
    return false;
}

void EfetivacaoPedidoPV::TotalizaDocumentos()
{
    Decimal total;
    const TField *valor = campoEf(&QueryDoc, "docv");
    const TField *lancado = campoEf(&QueryDoc, "doclanccredcli");
    const TField *usado = campoEf(&QueryDoc, "docbaicredcli");
    const int quantidade = QueryDoc.Active() ? QueryDoc.RecordCount() : 0;
    for (int r = 1; r <= quantidade; ++r) {
        Decimal v, l, u;
        Decimal::fromVariant(QueryDoc.ValueAt(r, valor), &v);
        Decimal::fromVariant(QueryDoc.ValueAt(r, lancado), &l);
        Decimal::fromVariant(QueryDoc.ValueAt(r, usado), &u);
        // Each document counts its value less the credit entered plus the credit used. For
        // example, 100.00 - 20.00 + 30.00 gives 110.00.
        total += v - l + u;
    }
    defineBarra(3, 4, formataEf(total, u"#,##0.00"));
    // The count is written as a plain number, which AtualizaDiferencas still reads with
    // TextoParaValor.
    defineBarra(3, 2, QString::number(quantidade));
}

void EfetivacaoPedidoPV::AtualizaDiferencas()
{
    // Marked instalments less documents, read back from the panel texts, both for counts and for
    // totals.
    const Decimal quantidade = TextoParaValor(m_paineis[2][2]) - TextoParaValor(m_paineis[3][2]);
    const Decimal total = TextoParaValor(m_paineis[2][4]) - TextoParaValor(m_paineis[3][4]);
    defineBarra(4, 2, formataEf(quantidade, u"##,#00"));
    defineBarra(4, 4, formataEf(total, u"##,#0.00"));
    if (PaineisAlterados)
        PaineisAlterados();
}

bool EfetivacaoPedidoPV::Efetiva(int caixa, int carregamento)
{
    try {
        // Pending edits in both lists are posted first; a refused post raises and ends the
        // settlement.
        if (QueryCPRPG.State() == dsEdit)
            QueryCPRPG.Post();
        if (QueryDoc.State() == dsEdit || QueryDoc.State() == dsInsert)
            QueryDoc.Post();
        if (QueryDoc.IsEmpty()) {
            // With no documents, settlement needs a confirmation, and only the answer 6 proceeds.
            if (Mensagem(QStringLiteral("Deseja efetivar estas parcelas?"), 16) != 6)
                return false;
            // Without documents the marked instalments are settled with EfetivarComBaixa;
            // otherwise EfetivarComRenegociacao renegotiates them into the documents.
            EfetivarComBaixa(0, caixa, carregamento, &DSCPRPG);
        } else {
            EfetivarComRenegociacao(0, caixa, carregamento, &DSCPRPG, &DsDoc);
        }
        if (QueryCPRPG.ControlsDisabled())
            QueryCPRPG.EnableControls();
        ZeraTotais();
        // The cash drawer opens only when the company's configuration says "S" and the drawer is
        // not already open.
        if (RetornaValor(QStringLiteral("select conf_ecf_usa_gaveta from conf where confempparcod=:0"), CodigoEmpresa)
                    .toString()
                    .trimmed()
                == QLatin1String("S")
            && !GavetaAberta())
            AcionaGavetaBematech();
        return true;
    } catch (const EAbort &) {
        // A refused post has shown its own message.
        return false;
    } catch (const BaseException &e) {
        // Other failures re-enable the grid if it was left disabled and show their message.
        // Exceptions outside BaseException propagate.
        if (QueryCPRPG.ControlsDisabled())
            QueryCPRPG.EnableControls();
        Mensagem(e.message(), 4);
        return false;
    }
}

} // namespace kv
