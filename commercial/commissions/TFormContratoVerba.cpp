/*
 * Keeps one fund contract and the invoices tied to it, each in a cached query that holds its
 * changes until Gravar writes both in one transaction. Opening a contract (MostraContrato) runs
 * aoRolar, which refreshes the code panel, the supplier and distribution names, the dates, the
 * memo and the invoice list, and aoMudarEstado, which sets the buttons by dataset state and
 * privileges. Novo and Alterar put the contract in insert or edit, and only then can invoices be
 * looked up by number, added with Incluir or removed by double-click. Gravar copies the pickers
 * into the date fields, draws a key for a new contract, posts it, applies both caches and reopens
 * the contract by its key. Excluir deletes the invoice rows and then the contract in one
 * transaction.
 */
#include "commercial/commissions/TFormContratoVerba.h"

#include "core/CamposCodigo.h"
#include "core/ComponentesDiversos.h"
#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/Mensagem.h"
#include "core/Privilegios.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasForm.h"
#include "core/RotinasGravacao.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "core/TControleTransacao.h"
#include "core/TCriadorLookup.h"
#include "core/TCriadorSQL.h"
#include "core/TRelatorioJasper.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

// Cleared by the destructor only while it still points to that form.
TFormContratoVerba *FormContratoVerba = nullptr;

namespace {

// The columns written back by USContrato. The constructor picks each one's type from its name, and
// the two memo columns are left out of this list, so the update is never given them.
const char *const kColunasContrato[] = {
    "contratoverbacod",        "contratoverbaempparcod",       "contratoverbadistri_cod",
    "contratoverbaforparcod",  "contratoverbarepdes",          "contratoverbarepcnpjcpf",
    "contratoverbatipoverba",  "contratoverbavalortotal",      "contratoverbadtinicio",
    "contratoverbadtfim",      "contratoverbadtpag",           "contratoverbafinalidade",
    "contratoverbamargemcompensada", "contratoverbastatus"};

// The supplier statements, narrowed to the contract's distribution when it
// has one (a whole number read from the row, never typed text).
QString fornecedorPorCodigo(const QString &filtro)
{
    // :0 is the supplier code. The filter is appended to the join, so with a distribution set the
    // supplier must also belong to it.
    return QStringLiteral("select pardes from forn join par on forparcod =:0 and parcod=forparcod ") + filtro;
}

// :0 is the LIKE pattern on the name. The filter goes before the ORDER BY because ORDER BY has to
// end the statement.
QString fornecedorBusca(const QString &filtro)
{
    return QStringLiteral("select forparcod,pardes as Descricao,parcnpjcpf as CNPJCPF,parfan as Fantasia from forn "
                          "join par on pardes like :0 and forparcod=parcod ")
           + filtro + QStringLiteral(" order by pardes");
}

// %1 takes the company and %2 the contract's supplier, both integers. The trailing space lets the
// caller append the number condition and the ordering.
const QString kNotas = QStringLiteral(
    "select nfnum as Nota, nfserie as Serie, nfparcod as Cliente, pardes as Razao, nfcod as Codigo from nf join opnf on "
    "nfopnfcod = opnfcod join par on nfparcod = parcod where nfsta <> 'EX' and nfempparcod = %1 and nfparcod = %2 ");

} // namespace

TFormContratoVerba::TFormContratoVerba(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormContratoVerba"));
    SetCaption(QStringLiteral("Cadastro de Contrato de Verba"));
    SetKeyPreview(true);
    resize(760, 560);
    // Errors of this screen are shown with their bare message.
    ::Application().OnException = [](TObject *s, const std::exception &e) { TFormBase::MostrarExcecao(s, e); };
    // Fills m_incluir, m_alterar and m_excluir, which aoMudarEstado passes to HabilitaBotoes on
    // every state change.
    VerificaPrivilegios(m_incluir, m_alterar, m_excluir);

    ToolBar1 = kv::BarraPadrao(this,
                               {{&tbNovo, "tbNovo"}, {&tbAlterar, "tbAlterar"}, {&tbGravar, "tbGravar"},
                                {&tbExcluir, "tbExcluir"}, {nullptr, ""}, {&tbBuscar, "tbBuscar"},
                                {&tbImprimir, "tbImprimir"}, {nullptr, ""}, {&tbSair, "tbSair"}},
                               53, 36);
    kv::PainelTituloEm(this, QStringLiteral("CONTRATO DE VERBA [v26.06.10.01]"));

    // The contract, one at a time.
    kv::PreparaConsultaCache(QContrato, USContrato, DsContrato, "QContrato",
                             QStringLiteral("select contratoverbacod, contratoverbaempparcod, contratoverbadistri_cod, "
                                            "contratoverbaforparcod, contratoverbarepdes, contratoverbarepcnpjcpf, "
                                            "contratoverbatipoverba, contratoverbavalortotal, contratoverbadtinicio, "
                                            "contratoverbadtfim, contratoverbadtpag, contratoverbafinalidade, "
                                            "contratoverbamargemcompensada, contratoverbastatus, contratoverbaobs, "
                                            "contratoverbadocanexo FROM public.contratoverba where contratoverbacod= "
                                            ":0"));
    // Type by name: "contratoverbaforparcod" ends in "cod" and becomes ftInteger,
    // "contratoverbadtfim" starts with "contratoverbadt" and becomes ftDate,
    // "contratoverbavalortotal" becomes ftFloat, and "contratoverbarepcnpjcpf" falls through to
    // ftString.
    QStringList colunas;
    for (const char *c : kColunasContrato) {
        const QString nome = QString::fromLatin1(c);
        const TFieldType tipo = nome.endsWith(QLatin1String("cod")) || nome.endsWith(QLatin1String("_cod"))
                                    ? ftInteger
                                : nome.startsWith(QLatin1String("contratoverbadt")) ? ftDate
                                : nome == QLatin1String("contratoverbavalortotal")  ? ftFloat
                                                                                    : ftString;
        // A size of 150 is given only to string fields. Other types get 0.
        kv::CampoCadastro(QContrato, nome, tipo, tipo == ftString ? 150 : 0, QString(), false);
        colunas << nome;
    }
    // The memo fields are loaded but are not in colunas, so DefineAtualizacao never sees them.
    for (const char *c : {"contratoverbaobs", "contratoverbadocanexo"})
        QContrato.AddField(QString::fromLatin1(c), ftMemo);
    QContrato.FieldByName(QStringLiteral("contratoverbavalortotal"))->SetDisplayFormat(QStringLiteral("#,##0.00"));
    // The key is contratoverbacod alone. A new row carries 0 until Gravar draws its value from the
    // sequence.
    kv::DefineAtualizacao(USContrato, QStringLiteral("contratoverba"), colunas, {QStringLiteral("contratoverbacod")});
    // With AutoEdit off, typing in a bound control does not start an edit by itself. Novo or
    // Alterar must put the record into insert or edit first.
    DsContrato.AutoEdit = false;

    // Its invoices.
    kv::PreparaConsultaCache(QNotas, USNotas, DsNotas, "QNotas",
                             QStringLiteral("select utilizacaonotacontrverbacod, utilizacaonotanfcod, "
                                            "utilizacaonotanfnum, utilizacaonotanfserie, utilizacaonotanfparcod, "
                                            "pardes from utilizacaonota join par on utilizacaonotanfparcod= parcod "
                                            "where utilizacaonotacontrverbacod= :0"));
    // The series is a 3-character string and every other column is an integer. pardes comes from
    // the join, is added outside this list and is never written.
    QStringList colunasNota;
    for (const char *c : {"utilizacaonotacontrverbacod", "utilizacaonotanfcod", "utilizacaonotanfnum",
                          "utilizacaonotanfserie", "utilizacaonotanfparcod"}) {
        const QString nome = QString::fromLatin1(c);
        kv::CampoCadastro(QNotas, nome, nome.endsWith(QLatin1String("serie")) ? ftString : ftInteger,
                          nome.endsWith(QLatin1String("serie")) ? 3 : 0, QString(), false);
        colunasNota << nome;
    }
    QNotas.AddField(QStringLiteral("pardes"), ftString, fkData, 254);
    // The key is the pair (contract, invoice code), so Incluir edits a row whose invoice code is
    // already listed instead of appending a second one.
    kv::DefineAtualizacao(USNotas, QStringLiteral("utilizacaonota"), colunasNota,
                          {QStringLiteral("utilizacaonotacontrverbacod"), QStringLiteral("utilizacaonotanfcod")});

    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetAlign(alClient);
    tsCadastro = new TTabSheet(PageControl1, QStringLiteral("Cadastro"));
    tsCadastro->SetName(QStringLiteral("tsCadastro"));
    tsNotas = new TTabSheet(PageControl1, QStringLiteral("Notas Fiscais"));
    tsNotas->SetName(QStringLiteral("tsNotas"));

    PanelCodigo = new TPanel(tsCadastro);
    PanelCodigo->SetName(QStringLiteral("PanelCodigo"));
    PanelCodigo->SetBounds(8, 4, 200, 22);
    // Builds the labelled data edit at x 8, the search button at x 90 and the description box at x
    // 116, each placed 16 below the label's y. The button and the box are returned through the
    // reference parameters.
    const auto codigo = [this](const char *campo, const char *nome, const char *rotulo, int y, TBitBtn *&botao,
                               const char *nomeBotao, TEdit *&descricao, const char *nomeDescricao) {
        TDBEdit *e = kv::EditComRotulo(tsCadastro, &DsContrato, nome, campo, QString::fromUtf8(rotulo), 8, y, 80);
        botao = kv::BotaoBusca(tsCadastro, nomeBotao, 90, y + 16);
        descricao = kv::CaixaDescricao(tsCadastro, nomeDescricao, 116, y + 16, 400);
        return e;
    };
    EditDistr = codigo("contratoverbadistri_cod", "EditDistr", "Distribuição", 30, bbDistr, "bbDistr", EditDistrDes,
                       "EditDistrDes");
    EditForn = codigo("contratoverbaforparcod", "EditForn", "Fornecedor", 72, bbForn, "bbForn", EditFornDes,
                      "EditFornDes");
    // The first statement resolves a typed code. The second lists matches by name.
    const TProvedorSQL distribuicao =
        ProvedorSQL(QStringLiteral("select distri_des from distri where distri_cod =:0"),
                    QStringLiteral("select distri_cod,distri_des as Descricao from distri where distri_des like :0 order "
                                   "by distri_des"));
    // tipo 1 asks for the by-code statement and any other value for the search. The distribution
    // filter is read on every call, so it follows the distribution currently on the row.
    const TProvedorSQL fornecedor = [this](QObject *, quint8 tipo, QString &sql) {
        const QString filtro = filtroDistribuicao();
        sql = tipo == 1 ? fornecedorPorCodigo(filtro) : fornecedorBusca(filtro);
    };
    new TCriadorLookup(EditDistr, {EditDistrDes}, bbDistr, &QContrato, distribuicao);
    LookupForn = new TCriadorLookup(EditForn, {EditFornDes}, bbForn, &QContrato, fornecedor);
    // The pairs that ConfereCodigoFocado checks in Gravar when a code has been typed into a field
    // that still has focus.
    m_lookups = {{EditDistr, distribuicao}, {EditForn, fornecedor}};
    DBEditRepDes = kv::EditComRotulo(tsCadastro, &DsContrato, "DBEditRepDes", "contratoverbarepdes",
                                     QStringLiteral("Representante comercial"), 8, 114, 400);
    DBEditRepCnpj = kv::EditComRotulo(tsCadastro, &DsContrato, "DBEditRepCnpj", "contratoverbarepcnpjcpf",
                                      QStringLiteral("CNPJ/CPF"), 420, 114, 160);
    kv::RotuloEm(tsCadastro, "Tipo de verba", 8, 156);
    cbTipo = new TDBComboBox(tsCadastro);
    cbTipo->SetName(QStringLiteral("cbTipo"));
    cbTipo->setGeometry(8, 172, 220, 22);
    // The box is editable, so the field can hold text other than the three items.
    cbTipo->setEditable(true);
    cbTipo->addItems({QStringLiteral("Deposito em conta"), QStringLiteral("Abatimento em duplicata "),
                      QStringLiteral("Bonificação")});
    cbTipo->SetDataSource(&DsContrato);
    cbTipo->SetDataField(QStringLiteral("contratoverbatipoverba"));
    DBEditValor = kv::EditComRotulo(tsCadastro, &DsContrato, "DBEditValor", "contratoverbavalortotal",
                                    QStringLiteral("Valor total"), 240, 156, 120);
    (new TCompCtrl(DBEditValor))->AceitarDigitos();
    kv::RotuloEm(tsCadastro, "Vigencia De:", 8, 198);
    // The pickers are not bound. aoRolar loads them from the row and Gravar writes them back.
    Dti = kv::DataEm(tsCadastro, "Dti", 8, 214);
    kv::RotuloEm(tsCadastro, "Até", 130, 198);
    Dtf = kv::DataEm(tsCadastro, "Dtf", 130, 214);
    kv::RotuloEm(tsCadastro, "Data de Pagamento", 260, 198);
    DtPag = kv::DataEm(tsCadastro, "DtPag", 260, 214);
    kv::RotuloEm(tsCadastro, "Finalidade", 8, 242);
    cbFinalidade = new TDBComboBox(tsCadastro);
    cbFinalidade->SetName(QStringLiteral("cbFinalidade"));
    cbFinalidade->setGeometry(8, 258, 220, 22);
    cbFinalidade->setEditable(true);
    cbFinalidade->addItems({QStringLiteral("Comercial"), QStringLiteral("Pemiação")});
    cbFinalidade->SetDataSource(&DsContrato);
    cbFinalidade->SetDataField(QStringLiteral("contratoverbafinalidade"));
    // The field stores "S" when checked and "N" when unchecked.
    cbMargem = new TDBCheckBox(tsCadastro, QStringLiteral("Margem Compensada"));
    cbMargem->SetName(QStringLiteral("cbMargem"));
    cbMargem->setGeometry(240, 258, 160, 22);
    cbMargem->SetValueChecked(QStringLiteral("S"));
    cbMargem->SetValueUnchecked(QStringLiteral("N"));
    cbMargem->SetDataSource(&DsContrato);
    cbMargem->SetDataField(QStringLiteral("contratoverbamargemcompensada"));
    cbStatus = new TDBCheckBox(tsCadastro, QStringLiteral("Ativa / Inativa"));
    cbStatus->SetName(QStringLiteral("cbStatus"));
    cbStatus->setGeometry(420, 258, 160, 22);
    // The stored "Inativa" is the value the search dialog paints red.
    cbStatus->SetValueChecked(QStringLiteral("Ativa"));
    cbStatus->SetValueUnchecked(QStringLiteral("Inativa"));
    cbStatus->SetDataSource(&DsContrato);
    cbStatus->SetDataField(QStringLiteral("contratoverbastatus"));
    auto *motivo = new TGroupBox(tsCadastro, QStringLiteral("Motivo"));
    motivo->SetName(QStringLiteral("GroupBoxMotivo"));
    motivo->setGeometry(8, 290, 720, 120);
    MemoObs = new TMemo(motivo);
    MemoObs->SetName(QStringLiteral("MemoObs"));
    MemoObs->SetAlign(alClient);
    // Read-only and unbound. aoRolar fills it from its own query of contratoverbaobs.
    MemoObs->setReadOnly(true);

    PanelNF = new TPanel(tsNotas);
    PanelNF->SetName(QStringLiteral("PanelNF"));
    PanelNF->SetBounds(4, 4, 730, 60);
    kv::RotuloEm(PanelNF, "Nota", 4, 4);
    EditNFNum = new TEdit(PanelNF);
    EditNFNum->SetName(QStringLiteral("EditNFNum"));
    EditNFNum->SetBounds(4, 20, 80, 22);
    (new TCompCtrl(EditNFNum))->AceitarDigitos();
    bbNF = kv::BotaoBusca(PanelNF, "bbNF", 86, 20);
    kv::RotuloEm(PanelNF, "Série", 116, 4);
    Editnfserie = kv::CaixaDescricao(PanelNF, "Editnfserie", 116, 20, 50);
    kv::RotuloEm(PanelNF, "Cliente", 172, 4);
    Editnfparcod = kv::CaixaDescricao(PanelNF, "Editnfparcod", 172, 20, 70);
    EditParDes = kv::CaixaDescricao(PanelNF, "EditParDes", 244, 20, 300);
    // Hidden. It holds the invoice code of the last lookup, and its "numero" property holds the
    // number that code was found for.
    EditNFCod = new TEdit(PanelNF);
    EditNFCod->SetName(QStringLiteral("EditNFCod"));
    EditNFCod->SetVisible(false);
    bbIncluir = new TBitBtn(PanelNF, QStringLiteral("&Incluir"));
    bbIncluir->SetName(QStringLiteral("bbIncluir"));
    bbIncluir->SetBounds(560, 18, 100, 26);
    auto *notas = new TGroupBox(tsNotas, QStringLiteral("Notas Fiscais"));
    notas->SetName(QStringLiteral("GroupBoxNotas"));
    notas->setGeometry(4, 70, 730, 360);
    DBGridNotas = kv::GradeEm(notas, "DBGridNotas", &DsNotas, 4, 18, 720, 336,
                              {{"utilizacaonotanfnum", "Número"},
                               {"utilizacaonotanfserie", "Série"},
                               {"utilizacaonotanfparcod", "Parceiro"},
                               {"pardes", "."}});
    DBGridNotas->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridNotas->OnDblClick = [this](TObject *) { RetiraNota(); };
    // The lookup runs only when the number is non-empty and differs from the one last resolved. If
    // BuscaNota finds nothing, the search dialog opens.
    EditNFNum->OnExit = [this](TObject *) {
        if (!EditNFNum->Text().trimmed().isEmpty() && EditNFNum->Text().trimmed() != EditNFCod->property("numero"))
            if (!BuscaNota())
                bbNF->Click();
    };
    // Offers the company's invoices for the contract's supplier whose number, cast to text,
    // matches the pattern, newest number first. A pick fills the five edits in that order, and
    // BuscaNota then checks it against the list.
    bbNF->OnClick = [this](TObject *) {
        if (!Editando())
            return;
        const QString sql = kNotas.arg(CodigoEmpresa).arg(QContrato.FieldByName(QStringLiteral("contratoverbaforparcod"))->AsInteger())
                            + QStringLiteral("and cast(nfnum as varchar(254)) like :0 Order by nfnum desc");
        if (Localiza(nullptr, {EditNFNum, Editnfserie, Editnfparcod, EditParDes, EditNFCod}, {}, sql, false, true,
                     true))
            BuscaNota();
    };
    bbIncluir->OnClick = [this](TObject *s) { bbIncluirClick(s); };

    // Each move of the contract query reloads the names, dates, memo and invoices.
    QContrato.AfterScroll = [this](TDataSet *) { aoRolar(); };
    DsContrato.OnStateChange = [this](TDataSource *) { aoMudarEstado(); };
    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    // Lists contracts by supplier name, with inactive ones shown red.
    tbBuscar->OnClick = [this](TObject *) {
        PesquisaFiltro(QStringLiteral("select contratoverbacod, contratoverbastatus as Status, contratoverbadtinicio as "
                                      "Inicio, contratoverbadtfim as Fim, parcnpjcpf as CNPJCPF, pardes as Descrição, "
                                      "parfan as Fantasia from contratoverba left join par on contratoverbaforparcod = "
                                      "parcod where pardes like :0 order by pardes"),
                       &DsContrato, QStringLiteral("Status"), {QStringLiteral("Inativa")}, {clRed}, nullptr, true,
                       false);
    };
    tbImprimir->OnClick = [this](TObject *s) { tbImprimirClick(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    // Each showing starts on the first tab with the query reopened for code 0.
    OnShow = [this](TObject *) {
        PageControl1->SetActivePage(tsCadastro);
        MostraContrato(0);
        IniciaForm(this, nullptr);
    };
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) { TeclaForm(&DsContrato, k, nullptr, this); };
    // Construction starts the pickers at the server's clock. Novo uses the local clock instead.
    const QDateTime agora = DataHoraServidor();
    for (TDateTimePicker *d : {Dti, Dtf, DtPag})
        d->SetDateTime(agora);
    PageControl1->SetActivePage(tsCadastro);
    MostraContrato(0);
}

TFormContratoVerba::~TFormContratoVerba()
{
    // The handlers capture this. Clearing them first keeps a dataset event raised while the
    // members are destroyed from calling into the form.
    QContrato.AfterScroll = nullptr;
    DsContrato.OnStateChange = nullptr;
    if (FormContratoVerba == this)
        FormContratoVerba = nullptr;
}

// Only the contract's state counts here. An edit pending in QNotas does not.
bool TFormContratoVerba::Editando() const
{
    return QContrato.State() == dsEdit || QContrato.State() == dsInsert;
}

// A closed query or a distribution code of 0 gives an empty filter. Code 7 gives " and
// forn_distri_cod = 7".
QString TFormContratoVerba::filtroDistribuicao() const
{
    const int distribuicao = QContrato.Active()
                                 ? QContrato.FieldByName(QStringLiteral("contratoverbadistri_cod"))->AsInteger()
                                 : 0;
    return distribuicao > 0 ? QStringLiteral(" and forn_distri_cod = ") + QString::number(distribuicao) : QString();
}

// aoRolar and aoMudarEstado are called here so the panel, the invoice list and the buttons match
// the row just opened.
void TFormContratoVerba::MostraContrato(int codigo)
{
    QContrato.Close();
    QContrato.Params[0].SetAsInteger(codigo);
    QContrato.Open();
    aoRolar();
    aoMudarEstado();
}

void TFormContratoVerba::aoRolar()
{
    // The names come from the stored row, not the edited fields. The inner join with par returns
    // no row when the supplier is missing, and value() then yields an empty QVariant, so both
    // boxes are cleared.
    const int codigo = QContrato.FieldByName(QStringLiteral("contratoverbacod"))->AsInteger();
    PanelCodigo->SetCaption(QStringLiteral(" Código => ") + QString::number(codigo));
    const QVariantList nomes =
        RetornaValor(QStringLiteral("Select (select pardes from par where parcod=contratoverbaforparcod), (select "
                                    "distri_des from distri where distri_cod=contratoverbadistri_cod) From "
                                    "contratoverba join par on contratoverbaforparcod = parcod and contratoverbacod = "
                                    ":0"),
                     codigo)
            .toList();
    EditFornDes->SetText(nomes.value(0).toString());
    EditDistrDes->SetText(nomes.value(1).toString());
    // During insert the pickers keep what Novo set. A null date leaves its picker showing the
    // previous value.
    if (QContrato.State() == dsBrowse || QContrato.State() == dsEdit) {
        const auto data = [this](const char *campo, TDateTimePicker *d) {
            TField *f = QContrato.FieldByName(QString::fromLatin1(campo));
            if (!f->IsNull())
                d->SetDate(f->AsDateTime().date());
        };
        data("contratoverbadtinicio", Dti);
        data("contratoverbadtfim", Dtf);
        data("contratoverbadtpag", DtPag);
    }
    MemoObs->Clear();
    // Column 1 of the result is the memo, since column 0 is the code. No query runs for code 0.
    if (codigo > 0)
        MemoObs->SetText(RetornaValor(QStringLiteral("select contratoverbacod,contratoverbaobs from contratoverba where "
                                                     "contratoverbacod = :0"),
                                      codigo)
                             .toList()
                             .value(1)
                             .toString());
    // For a new contract the code is 0, so the invoices are looked up under contract 0.
    QNotas.Close();
    QNotas.Params[0].SetAsInteger(codigo);
    QNotas.Open();
}

// The toolbar follows the dataset state and the privileges. The invoice search, the number edit
// and the two code searches are enabled only while inserting or editing.
void TFormContratoVerba::aoMudarEstado()
{
    const bool editando = Editando();
    HabilitaBotoes(&DsContrato, this, m_incluir, m_excluir, m_alterar);
    for (QWidget *w : std::initializer_list<QWidget *>{bbDistr, bbForn, bbNF, EditNFNum})
        w->setEnabled(editando);
}

// Code 0 marks the row for Gravar, which replaces it with the next sequence value.
void TFormContratoVerba::tbNovoClick(TObject *)
{
    QContrato.Insert();
    QContrato.FieldByName(QStringLiteral("contratoverbacod"))->SetAsInteger(0);
    QContrato.FieldByName(QStringLiteral("contratoverbaempparcod"))->SetAsInteger(CodigoEmpresa);
    const QDateTime agora = QDateTime::currentDateTime();
    for (TDateTimePicker *d : {Dti, Dtf, DtPag})
        d->SetDateTime(agora);
    aoMudarEstado();
}

void TFormContratoVerba::tbAlterarClick(TObject *)
{
    // With no contract open there is nothing to edit, and the state is left as it is.
    if (QContrato.IsEmpty())
        return;
    QContrato.Edit();
    aoMudarEstado();
}

// Clearing "numero" too makes the next exit from the number field look the invoice up again.
void TFormContratoVerba::limpaNota()
{
    for (TEdit *e : {EditNFNum, Editnfserie, Editnfparcod, EditParDes, EditNFCod})
        e->SetText(QString());
    EditNFCod->setProperty("numero", QString());
}

// Returns false for an empty number or no match, and true once an invoice is found, whatever is
// then done about a duplicate. The lookup uses the company, the contract's supplier and the
// number, and takes the highest nfcod.
bool TFormContratoVerba::BuscaNota()
{
    const QString numero = EditNFNum->Text().trimmed();
    if (numero.isEmpty())
        return false;
    const QVariantList nota =
        RetornaValor(QStringLiteral("select nfserie, nfparcod, pardes, nfcod from nf join opnf on nfopnfcod = opnfcod "
                                    "join par on nfparcod = parcod where nfsta <> 'EX' and nfempparcod = :0 and nfparcod "
                                    "= :1 and nfnum = :2 order by nfcod desc limit 1"),
                     QVariantList{CodigoEmpresa,
                                  QContrato.FieldByName(QStringLiteral("contratoverbaforparcod"))->AsInteger(),
                                  StrToInt(numero)})
            .toList();
    // With no row, value(3) is an empty QVariant and toInt gives 0, so this branch clears the
    // other fields and keeps the typed number.
    if (nota.value(3).toInt() <= 0) {
        for (TEdit *e : {Editnfserie, Editnfparcod, EditParDes, EditNFCod})
            e->SetText(QString());
        return false;
    }
    Editnfserie->SetText(nota.value(0).toString());
    Editnfparcod->SetText(nota.value(1).toString());
    EditParDes->SetText(nota.value(2).toString());
    EditNFCod->SetText(nota.value(3).toString());
    EditNFCod->setProperty("numero", numero);
    // The same number, series and partner already listed.
    if (QNotas.Locate(QStringLiteral("utilizacaonotanfnum;utilizacaonotanfserie;utilizacaonotanfparcod"),
                      QVariantList{StrToInt(numero), Editnfserie->Text(), nota.value(1).toInt()})) {
        // "mrAlterar" loads the listed row into the edits and keeps the found invoice code.
        // "mrExcluir" deletes the listed row. Any other answer only clears the fields.
        const QString resposta = RegistroExistente();
        if (resposta == QLatin1String("mrAlterar")) {
            EditNFNum->SetText(QNotas.FieldByName(QStringLiteral("utilizacaonotanfnum"))->AsString());
            Editnfserie->SetText(QNotas.FieldByName(QStringLiteral("utilizacaonotanfserie"))->AsString());
            Editnfparcod->SetText(QNotas.FieldByName(QStringLiteral("utilizacaonotanfparcod"))->AsString());
            EditParDes->SetText(QNotas.FieldByName(QStringLiteral("pardes"))->AsString());
            EditNFNum->SetFocus();
            return true;
        }
        if (resposta == QLatin1String("mrExcluir"))
            QNotas.Delete();
        limpaNota();
    }
    return true;
}

void TFormContratoVerba::bbIncluirClick(TObject *)
{
    if (!Editando())
        return;
    const auto recusa = [](TEdit *e, const QString &texto) {
        Mensagem(texto, 4);
        e->SetFocus();
    };
    // Each refusal puts the focus back on the number field, including for the series and the
    // partner.
    if (EditNFNum->Text().trimmed().isEmpty())
        return recusa(EditNFNum, QStringLiteral("Informe o N?mero da Nota."));
    if (Editnfserie->Text().trimmed().isEmpty())
        return recusa(EditNFNum, QStringLiteral("Informe a S?rie."));
    if (Editnfparcod->Text().trimmed().isEmpty())
        return recusa(EditNFNum, QStringLiteral("Informe o Parceiro."));
    const int nota = StrToInt(EditNFCod->Text().trimmed());
    // A row with the same invoice code is overwritten. This keeps the (contract, invoice code) key
    // unique inside the cache.
    if (QNotas.Locate(QStringLiteral("utilizacaonotanfcod"), nota))
        QNotas.Edit();
    else
        QNotas.Append();
    // A new contract's code is still 0: the save gives its rows the code it
    // draws.
    QNotas.FieldByName(QStringLiteral("utilizacaonotacontrverbacod"))
        ->SetAsInteger(QContrato.FieldByName(QStringLiteral("contratoverbacod"))->AsInteger());
    QNotas.FieldByName(QStringLiteral("utilizacaonotanfcod"))->SetAsInteger(nota);
    QNotas.FieldByName(QStringLiteral("utilizacaonotanfnum"))->SetAsInteger(StrToInt(EditNFNum->Text().trimmed()));
    QNotas.FieldByName(QStringLiteral("utilizacaonotanfserie"))->SetAsString(Editnfserie->Text().trimmed());
    QNotas.FieldByName(QStringLiteral("utilizacaonotanfparcod"))->SetAsInteger(StrToInt(Editnfparcod->Text().trimmed()));
    QNotas.FieldByName(QStringLiteral("pardes"))->SetAsString(EditParDes->Text());
    // The row is only posted into the cache. The database sees it at the next Gravar.
    QNotas.Post();
    limpaNota();
    EditNFNum->SetFocus();
}

void TFormContratoVerba::RetiraNota()
{
    // Removing is allowed only while the contract is inserting or editing and a row is selected.
    if (!Editando() || !QNotas.Active() || QNotas.IsEmpty())
        return;
    // Deletes only when Mensagem returns 6. Like an addition, the removal waits in the cache for
    // Gravar.
    if (Mensagem(QStringLiteral("Tem certeza que deseja retirar essa nota?"), 16) == 6)
        QNotas.Delete();
}

bool TFormContratoVerba::tbGravarClick(TObject *)
{
    // A failed save leaves the contract posted and pending: Gravar applies
    // it again.
    if (!Editando() && !QContrato.UpdatesPending() && !QNotas.UpdatesPending())
        return false;
    // A code typed into the focused field and not left yet must exist.
    if (!kv::ConfereCodigoFocado(this, m_lookups))
        return false;
    TField *chave = QContrato.FieldByName(QStringLiteral("contratoverbacod"));
    // ComAviso returns false when the block throws, so the contract is not reopened on failure.
    const bool gravou = kv::ComAviso(
        [&] {
            if (Editando()) {
                QContrato.FieldByName(QStringLiteral("contratoverbadtinicio"))->SetValue(Dti->Date());
                QContrato.FieldByName(QStringLiteral("contratoverbadtfim"))->SetValue(Dtf->Date());
                QContrato.FieldByName(QStringLiteral("contratoverbadtpag"))->SetValue(DtPag->Date());
                // The key is drawn before Post and stays on the posted row. A retry finds the row
                // in browse with a non-zero key and applies it without drawing another.
                if (QContrato.State() == dsInsert && chave->AsInteger() == 0) {
                    chave->SetValue(RetornaValor(QStringLiteral("select nextval('contratoverba_contratoverbacod_seq')")));
                    QContrato.FieldByName(QStringLiteral("contratoverbaempparcod"))->SetAsInteger(CodigoEmpresa);
                }
                QContrato.Post();
            }
            Aguarde(2);
            // The destructor closes the wait window on success and on an exception alike.
            struct Fecha {
                ~Fecha() { FechaAguarde(); }
            } fecha;
            // The contract and its invoices together, or neither; a failure
            // leaves both pending, to be saved again.
            TControleTransacao::IniciarTransacao(this);
            try {
                if (QContrato.UpdatesPending())
                    QContrato.ApplyUpdates();
                GravaDetalheComChave(&QNotas, chave, QNotas.FieldByName(QStringLiteral("utilizacaonotacontrverbacod")));
                TControleTransacao::ConfirmarTransacao(this);
            } catch (...) {
                TControleTransacao::DesfazerTransacao(this);
                throw;
            }
            // The caches are committed only after the transaction is confirmed. After a rollback
            // both still hold their changes.
            QContrato.CommitUpdates();
            QNotas.CommitUpdates();
        },
        PageControl1);
    if (gravou)
        MostraContrato(chave->AsInteger());
    return gravou;
}

void TFormContratoVerba::tbExcluirClick(TObject *)
{
    // Nothing is deleted while an insert or edit is open, or when no contract is shown.
    if (Editando() || QContrato.IsEmpty())
        return;
    const int codigo = QContrato.FieldByName(QStringLiteral("contratoverbacod"))->AsInteger();
    if (Mensagem(QStringLiteral("tem certeza que deseja excluir  \n\"%1\"?").arg(codigo), 16) != 6)
        return;
    // Its invoice rows go with it. A contract with uses stays (the database
    // holds it back): they are the history of what was written into the
    // payables, and name it.
    const bool excluiu = kv::ComAviso([&] {
        TControleTransacao::IniciarTransacao(this);
        try {
            // The invoice rows go first so that no invoice row is left pointing at a deleted
            // contract.
            ExecutaSQL(QStringLiteral("delete from utilizacaonota where utilizacaonotacontrverbacod = :0"), codigo);
            ExecutaSQL(QStringLiteral("delete from contratoverba where contratoverbacod = :0"), codigo);
            TControleTransacao::ConfirmarTransacao(this);
        } catch (...) {
            TControleTransacao::DesfazerTransacao(this);
            throw;
        }
    });
    // After the delete the form reopens with code 0.
    if (excluiu)
        MostraContrato(0);
}

void TFormContratoVerba::tbImprimirClick(TObject *)
{
    TRelatorioVisualizador relatorio(QStringLiteral("th_contrato_verba"));
    // The report gets the shown contract's code as P_VERBA, which is 0 for an unsaved one.
    relatorio.AdicionaParametroInteiro(QStringLiteral("P_VERBA"),
                                       QContrato.FieldByName(QStringLiteral("contratoverbacod"))->AsInteger());
    relatorio.Executa(0);
}
