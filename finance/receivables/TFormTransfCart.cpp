/*
 * Builds and runs a form that lists the company's open receivables and moves the marked ones to
 * another portfolio. The listed receivables are of types CRC and CRO, with status LA and no
 * write-off date, narrowed by the filter box. The constructor lays out the filter box, the marking
 * grid over QueryDoc and the target-portfolio box, then wires the events. Selecionar builds the
 * SQL text and its parameter list together and reopens QueryDoc. Every mark change and every
 * reopen ends in mostraContadores, so the status bar follows the list. tbTransferirClick checks
 * the target and the marks, asks for confirmation, and selects again only after the move succeeds.
 */
#include "finance/receivables/TFormTransfCart.h"

#include "core/Mensagem.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorSQL.h"
#include "finance/receivables/CarteiraDocumentos.h"
#include "finance/receivables/FiltroBaixados.h"
#include "finance/receivables/PainelBaixados.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

TFormTransfCart *FormTransfCart = nullptr;

namespace {

// These are the by-code and by-description texts of a portfolio lookup. Both the filter's
// portfolio edit and the target edit use them, and tbTransferirClick reuses the by-code text to
// check that a typed code exists.
const char *const kCarteiraPorCodigo = "select cart_descricao from carteiras where cart_codigo=:0";
const char *const kCarteiraBusca =
    "select cart_codigo,cart_descricao from carteiras where cart_descricao like :0 order by cart_descricao";

// Creates a code edit with its lookup through kv::CodigoComLookup and returns both edits: the code
// edit as the result, the read-only description through the reference, so each caller fills two
// members in one statement.
TEdit *lookupTransf(QWidget *pai, const char *nome, const char *rotulo, int x, int y, const char *porCodigo,
                    const char *busca, TEdit *&descricao)
{
    const kv::CodigoBusca c = kv::CodigoComLookup(pai, nome, rotulo, x, y,
                                                  ProvedorSQL(QString::fromUtf8(porCodigo), QString::fromUtf8(busca)));
    descricao = c.descricao;
    return c.codigo;
}

} // namespace

TFormTransfCart::TFormTransfCart(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormTransfCart"));
    SetCaption(QStringLiteral("Transferência de Carteira de Títulos"));
    SetKeyPreview(true);
    resize(1100, 660);
    kv::PainelTituloEm(this, QStringLiteral("TRANSFERÊNCIA DE CARTEIRA DE TÍTULOS [v20.04.15.01]"));
    auto *filtro = new TGroupBox(this, QStringLiteral("Filtro"));
    filtro->SetAlign(alTop);
    filtro->SetHeight(110);
    DtiAntecip = kv::DataEm(filtro, "DtiAntecip", 8, 24);
    DtfAntecip = kv::DataEm(filtro, "DtfAntecip", 126, 24);
    chkQualquerDataAntecip = kv::CaixaEm(filtro, "chkQualquerDataAntecip", "Qualquer Data", 246, 26, 120);
    cbTipoDataAntecip = new TComboBox(filtro);
    cbTipoDataAntecip->SetName(QStringLiteral("cbTipoDataAntecip"));
    cbTipoDataAntecip->SetItems({QStringLiteral("Dt. Lançamento"), QStringLiteral("Dt. Vencimento")});
    cbTipoDataAntecip->SetItemIndex(0);
    cbTipoDataAntecip->SetBounds(8, 56, 150, 22);
    EditDocAntecip = kv::TextoFiltroEm(filtro, "EditDocAntecip", "Doc/Cheque", 370, 8, 100);
    EditNFAntecip = kv::TextoFiltroEm(filtro, "EditNFAntecip", "N.Fiscal", 478, 8, 100);
    EditNossoNumAntecip = kv::TextoFiltroEm(filtro, "EditNossoNumAntecip", "N.Número", 586, 8, 100);
    // The customer lookup joins cli, so only partners that have a customer record are found, by
    // code or by name.
    EditDevCod = lookupTransf(filtro, "EditDevCod", "Cliente", 700, 8,
                              "select pardes from par join cli on cliparcod = parcod where parcod=:0",
                              "select parcod,pardes from par join cli on cliparcod = parcod where pardes like :0 "
                              "order by pardes",
                              EditDevDes);
    EditGrupoCliCod = lookupTransf(filtro, "EditGrupoCliCod", "Grupo de Cliente", 370, 56,
                                   "select cg_descricao from cliente_grupo where cg_codigo=:0",
                                   "select cg_codigo,cg_descricao from cliente_grupo where cg_descricao like :0 order "
                                   "by cg_descricao",
                                   EditGrupoCliDes);
    EditTCCod = lookupTransf(filtro, "EditTCCod", "Tipo de Cobrança", 586, 56, "select tcdes from tc where tccod=:0",
                             "select tccod,tcdes from tc where tcdes like :0 order by tcdes", EditTCDes);
    EditCarBCod = lookupTransf(filtro, "EditCarBCod", "Carteira", 800, 56, kCarteiraPorCodigo, kCarteiraBusca,
                               EditCarBDes);
    tbSelecionar1 = new TButton(filtro, QStringLiteral("&Selecionar"));
    tbSelecionar1->move(1000, 20);

    // QueryDoc and DsDoc are set up as a markable list before the grid is bound to DsDoc; the
    // first grid column shows the mark cell that Selecionar's query provides.
    kv::PreparaListaMarcacao(QueryDoc, DsDoc, "QueryDoc");
    gridDocumentos = kv::GradeEm(this, "gridDocumentos", &DsDoc, 0, 0, 0, 0,
                                 {{"check", " "},
                                  {"docempparcod", "Filial"},
                                  {"docdlan", "Dt.Emissão"},
                                  {"cart_descricao", "Carteira"},
                                  {"doc_notafiscal", "Nota Fiscal"},
                                  {"docdvenc", "Dt.Venc"},
                                  {"docv", "Valor"},
                                  {"tcdes", "Cobrança"},
                                  {"docnum", "Nº.Documento"},
                                  {"docbancod", "Cód.Banco"},
                                  {"docdevparcod", "Cód.Cli"},
                                  {"pardes", "Cliente"},
                                  {"doccod", "Cód.Doc"},
                                  {"docobs", "Observação"}});
    gridDocumentos->SetAlign(alClient);
    // A double click toggles the current row and a click on the mark column's title marks or
    // unmarks all rows.
    kv::LigaGradeMarcacao(
        gridDocumentos, [this] { gridDocumentosDblClick(nullptr); }, [this] { MarcarTodos(); }, [] {}, {});

    auto *dados = new TGroupBox(this, QStringLiteral("Dados da Carteira"));
    dados->SetAlign(alBottom);
    dados->SetHeight(68);
    EditCartCod = lookupTransf(dados, "EditCartCod", "Carteira", 8, 20, kCarteiraPorCodigo, kCarteiraBusca, EditCartDes);
    tbTransferir = new TButton(dados, QStringLiteral("Transferir"));
    tbTransferir->move(400, 32);
    // Transferir stays disabled until a selection returns at least one row.
    tbTransferir->SetEnabled(false);
    StatusBarBoleto = kv::BarraEstadoEm(this, {170, 60, 170, 120, 100, 80});

    // The selection runs inside kv::ComAviso, so an error while building or opening the query is
    // reported instead of leaving the click.
    tbSelecionar1->OnClick = [this](TObject *) { kv::ComAviso([this] { Selecionar(); }); };
    tbTransferir->OnClick = [this](TObject *s) { tbTransferirClick(s); };
    OnShow = [this](TObject *s) { FormShow(s); };
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) {
        // kv::DesisteDaLista sees the key first; only when it does not take the key does it go on
        // to TeclaForm.
        if (!kv::DesisteDaLista(this, k, QueryDoc))
            TeclaForm(nullptr, k, nullptr, this);
    };
}

TFormTransfCart::~TFormTransfCart()
{
    // The global is cleared only when it points to this instance, so destroying another instance
    // leaves the registered one alone.
    if (FormTransfCart == this)
        FormTransfCart = nullptr;
}

void TFormTransfCart::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    // Both period ends start at the server's date, not the workstation's, so the first selection
    // covers a single day.
    const QDate hoje = DataHoraServidor().date();
    DtiAntecip->SetDate(hoje);
    DtfAntecip->SetDate(hoje);
    mostraContadores();
}

void TFormTransfCart::Selecionar()
{
    // The company is parameter :0, matching "docempparcod = :0" at the end of the base text. Each
    // later condition appends its value and its placeholder together, so the list and the text
    // stay in the same order.
    QVariantList valores{CodigoEmpresa};
    // The check column is an empty one-character value, giving every row a mark cell. When the
    // instalment field is not blank, the invoice shows as number and instalment, e.g. invoice 1234
    // with instalment 2 shows "1234-2".
    QString sql = QStringLiteral(
        "select cast('' as char(1)) as check, docempparcod, doccod, docsta, docdsta, docfunparcod, doctipo, "
        "DATE(docdlan) as docdlan, DATE(docdvenc) as docdvenc, case when doctipo in ('CRC','CRO') and "
        "trim(docparc)<>'' then cast(doc_notafiscal||'-'||docparc as varchar) else doc_notafiscal end as "
        "doc_notafiscal, docdevparcod, pardes, docv, docnum, docnn, docbancod, docag, doccc, cast(docobs as "
        "varchar(254)) as docobs, doctccod, tcdes, doc_conta_id, doc_cc_id, docdonocxcod, docdonousuparcod, "
        "docdonodt, doc_cart_codigo, cart_descricao from doc join tc on doctccod=tccod join par on "
        "docdevparcod=parcod join carteiras on cart_codigo = doc_cart_codigo left join cli on cliparcod = parcod "
        "left join cliente_grupo on cli_cg_codigo = cg_codigo where doctipo in ('CRC','CRO') and docdbai is null and "
        "docsta in ('LA') and docempparcod = :0");
    // The period is applied unless "Qualquer Data" is checked; item 1 filters on the due date, any
    // other item on the launch date.
    if (!chkQualquerDataAntecip->Checked())
        sql += kv::CondicaoPeriodo(cbTipoDataAntecip->ItemIndex() == 1 ? "docdvenc" : "docdlan", DtiAntecip->Date(),
                                   DtfAntecip->Date(), valores);
    // Document, invoice and bank number texts fill the first three of the five slots; the last two
    // stay empty.
    sql += kv::CondicoesTextos({EditDocAntecip->Text(), EditNFAntecip->Text(), EditNossoNumAntecip->Text(), {}, {}},
                               valores);
    // Customer, customer group and portfolio add a condition only for a code above zero, so a
    // blank code adds nothing.
    if (const int c = kv::CodigoDoFiltro(EditDevCod->Text(), QStringLiteral("Cliente")).value_or(0); c > 0)
        sql += QStringLiteral(" and docdevparcod=") + kv::ParametroSQL(valores, c);
    if (const int c = kv::CodigoDoFiltro(EditGrupoCliCod->Text(), QStringLiteral("Grupo de Cliente")).value_or(0); c > 0)
        sql += QStringLiteral(" and cg_codigo=") + kv::ParametroSQL(valores, c);
    // The collection-type condition is added whenever kv::CodigoDoFiltro returns a code.
    if (const auto c = kv::CodigoDoFiltro(EditTCCod->Text(), QStringLiteral("Tipo de Cobrança")))
        sql += QStringLiteral(" and doctccod=") + kv::ParametroSQL(valores, *c);
    if (const int c = kv::CodigoDoFiltro(EditCarBCod->Text(), QStringLiteral("Carteira")).value_or(0); c > 0)
        sql += QStringLiteral(" and doc_cart_codigo=") + kv::ParametroSQL(valores, c);
    sql += QStringLiteral(" order by docdvenc,docnum,doccod");
    kv::AbreComValores(QueryDoc, sql, valores);
    QueryDoc.FieldByName(QStringLiteral("docv"))->SetDisplayFormat(QStringLiteral("#,#00.00"));
    QueryDoc.First();
    // Resetting the mark column's title starts each new list in the state where no row is marked.
    gridDocumentos->Columns(0)->Title()->SetCaption(QStringLiteral(" "));
    tbTransferir->SetEnabled(!QueryDoc.IsEmpty());
    mostraContadores();
}

void TFormTransfCart::gridDocumentosDblClick(TObject *)
{
    // A closed or empty list has no current row to toggle.
    if (!QueryDoc.Active() || QueryDoc.IsEmpty())
        return;
    kv::AlternaMarca(QueryDoc);
    mostraContadores();
}

void TFormTransfCart::MarcarTodos()
{
    if (!QueryDoc.Active() || QueryDoc.IsEmpty())
        return;
    kv::MarcaTodosDaLista(QueryDoc, gridDocumentos->Columns(0));
    mostraContadores();
}

void TFormTransfCart::mostraContadores()
{
    // Before the first selection, when FormShow calls this with the query closed, every counter
    // shows zero.
    const bool aberta = QueryDoc.Active();
    StatusBarBoleto->Panels(0)->SetText(QStringLiteral("Nº títulos selecionados:"));
    StatusBarBoleto->Panels(1)->SetText(
        QString::number(aberta ? kv::DocumentosMarcados(QueryDoc).size() : 0));
    StatusBarBoleto->Panels(2)->SetText(QStringLiteral("Total títulos selecionados:"));
    // Sums docv over the marked rows only; a closed query shows a zero Decimal in the same format.
    StatusBarBoleto->Panels(3)->SetText(
        (aberta ? kv::SomaMarcados(QueryDoc, "docv") : kv::Decimal()).format(u"#,#0.00"));
    StatusBarBoleto->Panels(4)->SetText(QStringLiteral("Nº de Títulos:"));
    StatusBarBoleto->Panels(5)->SetText(QString::number(aberta ? QueryDoc.RecordCount() : 0));
}

void TFormTransfCart::tbTransferirClick(TObject *)
{
    // QString::toInt returns 0 for text that is not a number, so a non-numeric code gets the same
    // message as an empty one.
    const int carteira = EditCartCod->Text().trimmed().toInt();
    if (carteira <= 0) {
        Mensagem(QStringLiteral("Informe a carteira."), 4);
        EditCartCod->SetFocus();
        return;
    }
    // Existence is checked with the lookup's own by-code query, so a code the lookup would not
    // describe is refused here too.
    if (!ExisteRegistro(QString::fromLatin1(kCarteiraPorCodigo), carteira)) {
        Mensagem(QStringLiteral("Código \"Carteira\" inexistente!"), 4);
        EditCartCod->SetFocus();
        return;
    }
    // The marked rows are gathered once; this same list is handed to the move.
    const std::vector<kv::DocumentoCarteira> documentos = kv::DocumentosMarcados(QueryDoc);
    if (documentos.empty()) {
        Mensagem(QStringLiteral("Selecione ao menos um Título."), 8);
        return;
    }
    if (Mensagem(QStringLiteral("Deseja transfeir de carteira os títulos selecionados?"), 16) != 6)
        return;
    // The list is reopened only when kv::ComAviso reports success. After a failed move, the list
    // and its marks stay as they were.
    if (kv::ComAviso([&] { kv::EnviaParaCarteira(documentos, carteira); }))
        kv::ComAviso([this] { Selecionar(); });
}
