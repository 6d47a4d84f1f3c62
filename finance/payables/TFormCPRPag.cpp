/*
 * Edits one payable title, which is the current record of Conta.QueryCPR, together with its
 * instalments in Conta.QueryCPRPg and its cost-centre apportionment in Conta.QueryRateio, and
 * hosts a summary frame on a second tab. The constructor builds every control and wires lambdas to
 * them, while the data work goes to Conta (Novo, Altera, Gravar, ConfirmaParcela, ConfirmaRateio,
 * GeraParcelas and others). The form only moves text between edit boxes and fields. Whenever the
 * title is reopened, MostraTitulo must follow to refill the unbound controls, and it ends with
 * DsCPRStateChange, which enables controls from the edit state, the rights and the title's origin.
 * m_mostrando is raised while the form writes to its own controls, so that their handlers skip
 * writing back. Settling, renegotiation and approval open other screens and prefill their filters.
 */
#include "finance/payables/TFormCPRPag.h"

#include "core/EstadoBotoes.h"
#include "core/Mensagem.h"
#include "core/Privilegios.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasData.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "core/TCriadorSQL.h"
#include "core/ValidarCampo.h"
#include "core/CabecalhoEmpresa.h"
#include "core/GanchosImpressao.h"
#include "finance/payables/ComandosTituloPagar.h"
#include "finance/payables/TFormCPagBusca.h"
#include "finance/payables/TFrameFormCPRPagResumo.h"
#include "finance/receivables/DocumentoFinanceiro.h"
#include "finance/receivables/TFormBaiRC.h"
#include "finance/payables/TiposCPR.h"
#include "finance/receivables/PainelBaixados.h"
#include "finance/receivables/TFormDivParc.h"
#include "platform/db/Exceptions.h"
#include "platform/db/NumeroDigitado.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"
#include "shell/AjustesSessao.h"
#include "shell/RegistroTelas.h"

#include <QApplication>
#include <QVariantList>

#include <optional>

TFormCPRPag *FormCPRPag = nullptr;

namespace cprpag {

// Every field read in this file goes through here, converting the Latin-1 column name before
// FieldByName.
TField *campo(const TDataSet &ds, const char *nome)
{
    return ds.FieldByName(QString::fromLatin1(nome));
}

// Pairs each three-letter title type with the text that dicaTipo shows as the hint of the type
// field.
const char *const kTipos[][2] = {{"CPF", "Contas A Pagar de Fornecedor"}, {"CPC", "Contas A Pagar de Cliente"},
                                 {"CPO", "Contas A Pagar Outras"},        {"CRF", "Contas A Receber de Fornecedor"},
                                 {"CRC", "Contas A Receber de Cliente"},  {"CRO", "Contas A Receber Outras"}};

// Scans kTipos in order and compares against the trimmed code, so "CPF " matches "CPF". A code not
// in the table gives an empty hint.
QString dicaTipo(const QString &tipo)
{
    for (const auto &t : kTipos)
        if (tipo.trimmed() == QLatin1String(t[0]))
            return QString::fromLatin1(t[1]);
    return QString();
}

// Partners of any role, active.
const char *const kParceiros =
    "from par left join cli on cliparcod = parcod left join forn on forparcod = parcod left join rca on rcaparcod = "
    "parcod left join fun on funparcod = parcod left join prom on promparcod = parcod where parsit = 'A' and "
    "(coalesce(cliparcod, 0) > 0 or coalesce(forparcod, 0) > 0 or coalesce(rcaparcod, 0) > 0 or coalesce(funparcod, "
    "0) > 0 or coalesce(promparcod, 0) > 0) ";

// Cost centres of the configured last level.
void centroCusto(QObject *, quint8 tipo, QString &sql)
{
    // A tipo of 1 gives the query that returns one description by id. Any other tipo gives the
    // search listing filtered by description. The level is appended as plain digits: a level of 3
    // yields "cc_nivel = 3".
    const QString nivel = QString::number(NivelMaximoCentroCusto);
    sql = tipo == 1 ? QStringLiteral("select cc_descricao from centro_custo where cc_id=:0 and cc_nivel = ") + nivel
                    : QStringLiteral("select cc_id as Código, cc_descricao as Descrição from centro_custo where "
                                     "cc_descricao like :0 and cc_nivel = ")
                          + nivel + QStringLiteral(" order by cc_descricao");
}

// The mode button of a code field, right of the control: a click switches
// `modo` and the caption between the two ("Codigo" / "CNPJ/CPF", "Sist." /
// "Cont.").
TButton *botaoModo(QWidget *pai, const char *nome, const char *normal, const char *outro, const QWidget *junto,
                   bool &modo)
{
    // Places the button 4 pixels right of `junto`, at the same top and height, 72 wide. Its
    // starting caption is `normal`.
    auto *b = new TButton(pai, QString::fromLatin1(normal));
    b->SetName(QString::fromLatin1(nome));
    b->SetBounds(junto->x() + junto->width() + 4, junto->y(), 72, junto->height());
    // The lambda keeps the caption pointers and a reference to `modo`, so both must outlive the
    // button. The callers here pass string literals and bool members of the form.
    b->OnClick = [b, normal, outro, &modo](TObject *) {
        modo = !modo;
        b->SetCaption(QString::fromLatin1(modo ? outro : normal));
    };
    return b;
}

} // namespace cprpag

TFormCPRPag::TFormCPRPag(QWidget *parent) : TFormBase(parent)
{
    using namespace kv;
    using cprpag::campo;
    SetName(QStringLiteral("FormCPRPag"));
    SetCaption(QStringLiteral("Contas a Pagar"));
    SetKeyPreview(true);
    resize(1000, 680);
    // Rights are read before any control is built, because the situation radio group sets its
    // visibility from them further down.
    Conta.Direitos = DireitosContasPagar::Le();
    PanelTitulo = PainelTituloEm(this, QStringLiteral("CONTAS A PAGAR [v23.02.24.01]"));
    // BarraPadrao fills the four member button pointers through the addresses given with their
    // names.
    ToolBar1 = BarraPadrao(this, {{&tbNovo, "tbNovo"}, {&tbAlterar, "tbAlterar"}, {&tbGravar, "tbGravar"},
                                  {&tbExcluir, "tbExcluir"}},
                           72, 36);
    tbBaixar = new TToolButton(ToolBar1, QStringLiteral("tbBaixar"), QStringLiteral("Baixar"));
    ToolButton3 = new TToolButton(ToolBar1, QStringLiteral("ToolButton3"), QStringLiteral("&Buscar"));
    tbImprimir = BotaoPadrao(ToolBar1, "tbImprimir");
    tbAjuda = BotaoPadrao(ToolBar1, "tbAjuda");
    tbAprovacaoContasAPagar =
        new TToolButton(ToolBar1, QStringLiteral("tbAprovacaoContasAPagar"), QStringLiteral("Aprovar Contas a Pag"));
    tbSair = BotaoPadrao(ToolBar1, "tbSair");

    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetAlign(alClient);
    TabCadastro = new TTabSheet(PageControl1, QStringLiteral("Cadastro"));
    TabResumo = new TTabSheet(PageControl1, QStringLiteral("Resumo de Títulos"));
    FrameResumo = new TFrameFormCPRPagResumo(TabResumo);
    FrameResumo->setGeometry(0, 0, 980, 620);

    auto *titulo = new TPanel(TabCadastro);
    titulo->SetName(QStringLiteral("PanelDados"));
    titulo->SetAlign(alTop);
    titulo->SetHeight(230);
    // Every data-bound edit on the title panel reads and writes the title record through this
    // source.
    TDataSource *ds = &Conta.DsCPR;
    RotuloEm(titulo, "Cod.Lan", 8, 4);
    PanelCodigo = new TPanel(titulo);
    PanelCodigo->SetName(QStringLiteral("PanelCodigo"));
    PanelCodigo->SetBounds(8, 20, 80, 22);
    RotuloEm(titulo, "Empresa", 96, 4);
    DBEditEmpCod = EditDoCampo(titulo, ds, "DBEditEmpCod", "cprempparcod", 96, 20, 60);
    EditEmpDes = LeituraEm(titulo, "EditEmpDes", "", 160, 20, 220);
    RotuloEm(titulo, "Tipo", 390, 4);
    DBEdit10 = EditDoCampo(titulo, ds, "DBEdit10", "cprtipo", 390, 20, 50);
    // Type and entry date are shown but never typed, as both edits are read-only.
    DBEdit10->SetReadOnly(true);
    RotuloEm(titulo, "Dt.Emissão", 450, 4);
    DBEdit6 = EditDoCampo(titulo, ds, "DBEdit6", "cprdemi", 450, 20, 120);
    RotuloEm(titulo, "Dt.Lançamento", 580, 4);
    DBEdit7 = EditDoCampo(titulo, ds, "DBEdit7", "cprdlan", 580, 20, 140);
    DBEdit7->SetReadOnly(true);

    CodigoBusca par = CodigoComBusca(titulo, "EditParCod", "Parceiro", 8, 46);
    EditParFan = LeituraEm(titulo, "EditParFan", "", 330, 46, 180);
    // Both queries append their condition after kParceiros, which ends in a space so the "and"
    // joins it. With tipo 1 one partner is looked up by code; otherwise partners are listed by
    // name with like.
    par.lookup = new TCriadorLookup(
        par.codigo, {par.descricao, EditParFan}, par.botao, [](QObject *, quint8 tipo, QString &sql) {
            sql = tipo == 1 ? QStringLiteral("select pardes, parfan, parcnpjcpf, parsit ") + QLatin1String(cprpag::kParceiros)
                                  + QStringLiteral("and parcod = :0")
                            : QStringLiteral("select parcod as Código, pardes as Razão, parfan as Fantasia, parcnpjcpf "
                                             "as CNPJ ")
                                  + QLatin1String(cprpag::kParceiros)
                                  + QStringLiteral("and pardes like :0 order by pardes");
        });
    EditParCod = par.codigo;
    EditParDes = par.descricao;
    bbPar = par.botao;
    // This button toggles m_parPorCnpj, which the exit handler below reads to decide whether the
    // partner field holds a tax number.
    bbSetaPar = cprpag::botaoModo(titulo, "bbSetaPar", "Codigo", "CNPJ/CPF", EditParFan, m_parPorCnpj);

    auto conta = [](QObject *, quint8 tipo, QString &sql) {
        sql = tipo == 1 ? QStringLiteral("select cast(conta_descricao || ' (' || gc_descricao || ')' as varchar(254)) "
                                         "from conta join grupo_conta on conta_gc_id = gc_id where conta_id = :0 and "
                                         "conta_showtela_cpr = 'S' and coalesce(conta_status, 'A') <> 'I' and conta_tipo not in "
                                         "('R','E')")
                        : QStringLiteral("select conta_id as Codigo, cast(conta_descricao || ' (' || gc_descricao || ') "
                                         "- ' || case when conta_tipo in ('R','E') then 'Credito' else 'Debito' end as "
                                         "varchar(254)) as Descrição from conta join grupo_conta on conta_gc_id = "
                                         "gc_id where conta_showtela_cpr = 'S' and coalesce(conta_status, 'A') <> 'I' and conta_tipo "
                                         "not in ('R','E') and conta_descricao like :0 order by conta_descricao");
    };
    const CodigoBusca ct = CodigoComLookup(titulo, "EditContaCod", "Conta", 8, 90, conta);
    EditContaCod = ct.codigo;
    EditContaDes = ct.descricao;
    bbConta = ct.botao;
    // The account and cost-centre lookups turn SoDigitos off. The partner lookup keeps its
    // default.
    if (ct.lookup)
        ct.lookup->SoDigitos = false;
    bbSetaConta = cprpag::botaoModo(titulo, "bbSetaConta", "Sist.", "Cont.", EditContaDes, m_contaContabil);
    const CodigoBusca cc = CodigoComLookup(titulo, "EditCCCod", "Centro de Custo", 8, 134, cprpag::centroCusto);
    EditCCCod = cc.codigo;
    EditCCDes = cc.descricao;
    bbCC = cc.botao;
    if (cc.lookup)
        cc.lookup->SoDigitos = false;
    bbSetaCC = cprpag::botaoModo(titulo, "bbSetaCC", "Sist.", "Cont.", EditCCDes, m_ccContabil);
    // A code leaving its field goes to the title, translated first from the
    // tax number or the accounting code when the mode says so.
    const struct {
        TEdit *edit;
        const char *coluna;
        bool *modo;
        // A one-parameter query that turns the alternate code typed into the internal id stored on
        // the title.
        const char *traducao;
    } codigos[] = {
        {EditParCod, "cprparcod", &m_parPorCnpj, "select parcod from par where parcnpjcpf = :0"},
        {EditContaCod, "cpr_conta_id", &m_contaContabil, "select conta_id from conta where conta_conta_contabil = :0"},
        {EditCCCod, "cpr_cc_id", &m_ccContabil, "select cc_id from centro_custo where trim(cc_codigo) = :0"},
    };
    // Each code edit gets its exit handler wrapped in the same order. First the text is
    // translated, then the lookup's previous handler runs and sees the id, then the id is written
    // to the column.
    for (const auto &c : codigos) {
        // The lookup's own handler is saved and chained rather than replaced, so its description
        // fill still happens.
        auto saida = c.edit->OnExit;
        c.edit->OnExit = [this, c, saida](TObject *s) {
            // Translation happens only in the alternate mode and only for non-empty text. In the
            // normal mode the text is taken as the id itself.
            if (*c.modo && !c.edit->Text().trimmed().isEmpty()) {
                // The partner is told apart by comparing the mode pointer. Its tax number is
                // reduced to digits, so "123.456/7" becomes "1234567"; the other codes are only
                // trimmed.
                const QString t = c.modo == &m_parPorCnpj ? SoDigitos(c.edit->Text()) : c.edit->Text().trimmed();
                c.edit->SetText(RetornaValor(QString::fromLatin1(c.traducao), t).toString());
            }
            if (saida)
                saida(s);
            // After translation, the edit holds the id that CodigoParaCampo writes into the
            // title's column.
            CodigoParaCampo(c.edit, c.coluna);
        };
    }

    RotuloEm(titulo, "N.Fiscal", 640, 46);
    DBEdit4 = EditDoCampo(titulo, ds, "DBEdit4", "cprdocnum", 640, 60, 90);
    RotuloEm(titulo, "Série", 740, 46);
    DBEdit9 = EditDoCampo(titulo, ds, "DBEdit9", "cprdocserie", 740, 60, 60);
    RotuloEm(titulo, "Número - Complementar", 640, 90);
    DBEdit5 = EditDoCampo(titulo, ds, "DBEdit5", "cpr_notafiscal", 640, 104, 160);
    // The complementary number column takes free text, unlike the numeric document number beside
    // it.
    DBEdit5->SetHint(QStringLiteral("Aceita Texto"));
    RotuloEm(titulo, "Valor Total", 810, 46);
    DBEdit8 = EditDoCampo(titulo, ds, "DBEdit8", "cprvt", 810, 60, 110);
    RotuloEm(titulo, "Qt.Parcelas", 810, 90);
    EditQtdePar = new TEdit(titulo);
    EditQtdePar->SetName(QStringLiteral("EditQtdePar"));
    EditQtdePar->SetBounds(810, 104, 60, 22);
    RotuloEm(titulo, "Observação", 8, 178);
    DBMemoOBS = new TDBMemo(titulo);
    DBMemoOBS->SetName(QStringLiteral("DBMemoOBS"));
    DBMemoOBS->SetDataSource(ds);
    DBMemoOBS->SetDataField(QStringLiteral("cprobs"));
    DBMemoOBS->SetBounds(8, 192, 600, 34);
    DBRGCprSta = EscolhaEm(titulo, "DBRGCprSta", "Situação", {QStringLiteral("Pendente"), QStringLiteral("Aprovado")},
                           -1, 640, 134, 160, 2);
    // Visibility is fixed here from the rights. DsCPRStateChange later narrows the enabled state
    // further, to editing only.
    DBRGCprSta->setVisible(Conta.Direitos.SituacaoVisivel());
    DBRGCprSta->SetEnabled(Conta.Direitos.SituacaoEditavel());
    DBRGCprSta->OnClick = [this](TObject *s) { DBRGCprStaClick(s); };
    cbProvisionado = MarcaDoCampo(titulo, ds, "cbProvisionado", "cprprovisionado", "Lançamento provisionado", 640, 190);

    PageControl2 = new TPageControl(TabCadastro);
    PageControl2->SetName(QStringLiteral("PageControl2"));
    PageControl2->SetAlign(alClient);
    TabParcelas = new TTabSheet(PageControl2, QStringLiteral("Parcelas"));
    TabRateio = new TTabSheet(PageControl2, QStringLiteral("Rateio"));

    Panel1 = new TPanel(TabParcelas);
    Panel1->SetName(QStringLiteral("Panel1"));
    Panel1->SetAlign(alTop);
    Panel1->SetHeight(48);
    EditParcela = TextoFiltroEm(Panel1, "EditParcela", "Parcela", 8, 4, 50);
    // Two characters bound the instalment number typed on the line, so at most 99.
    EditParcela->SetMaxLength(2);
    Edit2 = TextoFiltroEm(Panel1, "Edit2", "Valor", 64, 4, 90);
    const CodigoBusca tc = CodigoComLookup(
        Panel1, "EditTCCod", "Tipo de Cobrança", 160, 4,
        ProvedorSQL(QStringLiteral("select tcdes from tc where tccod=:0"),
                    QStringLiteral("select tccod,tcdes,(case when tcbaidoc='S' then cast('BAIXA AUTOMATICA' as "
                                   "char(20)) else cast('-' as char(20)) end) as tcbaidoc,(case when tclancx='S' then "
                                   "cast('LANC NO CAIXA' as char(20)) else cast('-' as char(20)) end) as tclancx from "
                                   "tc where tcdes like :0 order by tcdes")));
    EditTCCod = tc.codigo;
    EditTCDes = tc.descricao;
    bbTC = tc.botao;
    // Three characters bound the charge-type code.
    EditTCCod->SetMaxLength(3);
    RotuloEm(Panel1, "Dt.Vencimento", 560, 4);
    MEditVenc = new TMaskEdit(Panel1);
    MEditVenc->SetName(QStringLiteral("MEditVenc"));
    // The mask stores the slashes with the text and shows blanks as '_', so the text reads as
    // dd/mm/yyyy.
    MEditVenc->SetEditMask(QStringLiteral("!99/99/9999;1;_"));
    MEditVenc->SetBounds(560, 20, 90, 22);
    RotuloEm(Panel1, "Dt.Competência", 660, 4);
    MkEditComp = new TMaskEdit(Panel1);
    MkEditComp->SetName(QStringLiteral("MkEditComp"));
    MkEditComp->SetEditMask(QStringLiteral("!99/99/9999;1;_"));
    MkEditComp->SetBounds(660, 20, 90, 22);
    // Enter in the last line field confirms the instalment line. Setting the key to a null char
    // swallows it so the edit receives nothing.
    MkEditComp->OnKeyPress = [this](TObject *, QChar &k) {
        if (k == QChar(13)) {
            k = QChar();
            ConfirmaLinhaParcela();
        }
    };
    // Leaving the instalment number checks whether that instalment already exists and offers to
    // alter or delete it.
    EditParcela->OnExit = [this](TObject *) { EditParcelaExit(); };
    DBGridCP = GradeEm(TabParcelas, "DBGridCP", &Conta.DsCPRPg, 0, 0, 0, 0,
                       {{"cprpgsta", "Status"},
                        {"cprpgcod", "Parc"},
                        {"cprpgv", "Valor"},
                        {"cprpgtccod", "ID.Cobrança"},
                        {"tcdes", "Cobrança"},
                        {"cprpgdvenc", "Dt.Venc"},
                        {"cprpg_d_competencia", "Dt.Competência"}});
    DBGridCP->SetAlign(alClient);
    DBGridCP->SetReadOnly(true);
    // A double click loads the selected instalment into the line editors by taking the same path
    // as typing its number and leaving the field.
    DBGridCP->OnDblClick = [this](TObject *) {
        if (!Conta.Editando() || Conta.QueryCPRPg.IsEmpty())
            return;
        EditParcela->SetText(campo(Conta.QueryCPRPg, "cprpgcod")->AsString());
        EditParcelaExit();
    };
    // Enter in the quantity field opens the split dialog, which only runs for a title being
    // inserted.
    EditQtdePar->OnKeyPress = [this](TObject *, QChar &k) {
        if (k == QChar(13)) {
            k = QChar();
            GeraParcelasDialogo();
        }
    };

    Panel3 = new TPanel(TabRateio);
    Panel3->SetName(QStringLiteral("Panel3"));
    Panel3->SetAlign(alTop);
    Panel3->SetHeight(48);
    const CodigoBusca rat = CodigoComLookup(Panel3, "EditRatCCCod", "Centro de Custo", 8, 4, cprpag::centroCusto);
    EditRatCCCod = rat.codigo;
    EditRatCCDes = rat.descricao;
    bbRatCC = rat.botao;
    // The apportionment cost-centre code is bounded to three characters.
    EditRatCCCod->SetMaxLength(3);
    EditRatVl = TextoFiltroEm(Panel3, "EditRatVl", "Valor", 420, 4, 90);
    RotuloEm(Panel3, "Observação", 520, 4);
    MemoRcObs = new TMemo(Panel3);
    MemoRcObs->SetName(QStringLiteral("MemoRcObs"));
    MemoRcObs->SetBounds(520, 20, 300, 24);
    MemoRcObs->OnKeyPress = [this](TObject *, QChar &k) {
        if (k == QChar(13)) {
            k = QChar();
            ConfirmaLinhaRateio();
        }
    };
    // The OK button is hidden, yet a click on it confirms the line just as Enter in the remark
    // does.
    Button1 = new TButton(Panel3, QStringLiteral("OK"));
    Button1->SetName(QStringLiteral("Button1"));
    Button1->setVisible(false);
    Button1->OnClick = [this](TObject *) { ConfirmaLinhaRateio(); };
    DBGrid1 = GradeEm(TabRateio, "DBGrid1", &Conta.DsRateio, 0, 0, 0, 0,
                      {{"rc_cc_id", "Cod"}, {"cc_descricao", "Centro Custo"}, {"rc_vl", "Valor"}, {"rc_obs", "Observação"}});
    DBGrid1->SetAlign(alClient);
    Panel2 = new TPanel(TabRateio);
    Panel2->SetName(QStringLiteral("Panel2"));
    Panel2->SetAlign(alBottom);
    Panel2->SetHeight(24);
    RotuloEm(Panel2, "Total:", 8, 4);
    LblRateio = RotuloEm(Panel2, "0,00", 300, 4);
    LblRateio->SetName(QStringLiteral("LblRateio"));
    LblValor = RotuloEm(Panel2, "0,00", 420, 4);
    LblValor->SetName(QStringLiteral("LblValor"));
    // The totals are skipped while Conta reports that it is preparing. MostraTitulo refreshes them
    // itself at its end.
    Conta.QueryRateio.AfterPost = [this](TDataSet *) {
        if (!Conta.Preparando())
            MostraTotaisRateio();
    };
    Conta.QueryRateio.AfterDelete = [this](TDataSet *) { MostraTotaisRateio(); };

    // Apportionment rows edited in the grid: the value follows the
    // percentage when the value column is left, the percentage the value
    // when the remark column is.
    DBGrid1->OnColEnter = [this](TObject *) {
        // Remembers the field of the column entered, so OnColExit knows which one is being left.
        // Without a column, the name is empty and nothing is recomputed.
        const TColumn *c = DBGrid1->Columns(DBGrid1->SelectedIndex());
        m_colunaRateio = c ? c->FieldName() : QString();
    };
    DBGrid1->OnColExit = [this](TObject *) {
        // Only a row in edit or insert has values to recompute.
        if (Conta.QueryRateio.State() != dsEdit && Conta.QueryRateio.State() != dsInsert)
            return;
        if (m_colunaRateio == QLatin1String("rc_vl"))
            Conta.ValorPorPercentual();
        else if (m_colunaRateio == QLatin1String("rc_obs"))
            Conta.PercentualPorValor();
    };
    // Of the four grid columns, every one except rc_obs is made read-only. Each name is matched
    // against each column by field name.
    for (const char *col : {"rc_cc_id", "cc_descricao", "rc_vl"})
        for (int i = 0; i < DBGrid1->ColumnCount(); ++i)
            if (DBGrid1->Columns(i)->FieldName() == QLatin1String(col))
                DBGrid1->Columns(i)->SetReadOnly(true);
    // Goes through EditRatCCCodExit, so a double-clicked row gets the same alter or delete choice
    // as a typed code.
    DBGrid1->OnDblClick = [this](TObject *) {
        if (!Conta.Editando() || Conta.QueryRateio.IsEmpty())
            return;
        EditRatCCCod->SetText(campo(Conta.QueryRateio, "rc_cc_id")->AsString());
        EditRatCCCodExit();
    };
    // The lookup's exit handler runs first, so the description is filled before the row check.
    auto saidaRat = EditRatCCCod->OnExit;
    EditRatCCCod->OnExit = [this, saidaRat](TObject *s) {
        if (saidaRat)
            saidaRat(s);
        EditRatCCCodExit();
    };
    // A new title's issue date may not come after its entry.
    for (TDBEdit *e : {DBEdit6, DBEdit7, DBEdit4, DBEdit9, DBEdit5}) {
        // All five edits share m_textoEntrada. This works because only the focused edit writes it
        // before its own exit reads it.
        e->OnEnter = [this, e, antes = e->OnEnter](TObject *s) {
            if (antes)
                antes(s);
            m_textoEntrada = e->Text();
        };
        // The check runs only when a title is being inserted and the text changed. It compares the
        // two date fields, not the edit text, so a change to any of the five edits re-tests the
        // dates.
        e->OnExit = [this, e, antes = e->OnExit](TObject *s) {
            if (antes)
                antes(s);
            if (!Conta.Inserindo() || e->Text() == m_textoEntrada)
                return;
            if (campo(Conta.QueryCPR, "cprdemi")->AsDateTime() > campo(Conta.QueryCPR, "cprdlan")->AsDateTime()) {
                Mensagem(QStringLiteral("A data de emissão não pode ser posterior à data atual."), 4);
                DBEdit6->setFocus();
            }
        };
    }
    // The total must be above zero; so must it be for a new title's split.
    DBEdit8->OnExit = [this, antes = DBEdit8->OnExit](TObject *s) {
        // The earlier handler runs first, so the field holds the value just typed.
        if (antes)
            antes(s);
        if (!Conta.Editando())
            return;
        TField *total = campo(Conta.QueryCPR, "cprvt");
        // A null or non-positive total, such as -5, is reset to 0 and focus returns to the total.
        if (total->IsNull() || total->AsDecimal() <= kv::Decimal(0)) {
            total->SetAsInteger(0);
            Mensagem(QStringLiteral("Valor deve ser maior que zero."), 4);
            DBEdit8->setFocus();
        }
    };
    // Remembers the quantity text so that leaving it unchanged does not repeat the check below.
    EditQtdePar->OnEnter = [this, antes = EditQtdePar->OnEnter](TObject *s) {
        if (antes)
            antes(s);
        m_textoEntrada = EditQtdePar->Text();
    };
    EditQtdePar->OnExit = [this, antes = EditQtdePar->OnExit](TObject *s) {
        if (antes)
            antes(s);
        // The total is checked again when the quantity changes, because splitting needs a positive
        // total to divide.
        if (!Conta.Inserindo() || EditQtdePar->Text() == m_textoEntrada)
            return;
        TField *total = campo(Conta.QueryCPR, "cprvt");
        if (total->IsNull() || total->AsDecimal() <= kv::Decimal(0)) {
            total->SetAsInteger(0);
            EditQtdePar->Clear();
            Mensagem(QStringLiteral("Valor deve ser maior que zero"), 4);
            DBEdit8->setFocus();
        }
    };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState shift) { FormKeyDown(s, k, shift); };

    // Each change in the title's edit state re-runs the enabling of every control.
    Conta.DsCPR.OnStateChange = [this](TDataSource *) { DsCPRStateChange(); };
    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    tbBaixar->OnClick = [this](TObject *s) { tbBaixarClick(s); };
    tbImprimir->OnClick = [this](TObject *s) { tbImprimirClick(s); };
    ToolButton3->OnClick = [this](TObject *s) { ToolButton3Click(s); };
    tbAprovacaoContasAPagar->OnClick = [this](TObject *s) { tbAprovacaoContasAPagarClick(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    OnShow = [this](TObject *s) { FormShow(s); };
    // Closing asks about a title being edited, then closes its three lists.
    OnClose = [this](TObject *s, TCloseAction &a) {
        // FechaForm gets the title query so it can ask about pending edits before the instalment
        // and apportionment lists are closed.
        FechaForm(this, &Conta.QueryCPR);
        Conta.QueryCPRPg.Close();
        Conta.QueryRateio.Close();
        TFormBase::FormClose(s, a);
    };
}

// The base show runs first, then both tab controls go to their first working tabs. Code 0 is
// opened for the session's company, and MostraTitulo fills the unbound controls from it.
void TFormCPRPag::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    PageControl1->SetActivePage(TabCadastro);
    PageControl2->SetActivePage(TabParcelas);
    Conta.AbreTitulo(0, CodigoEmpresa);
    MostraTitulo();
}

// F1 opens help context 9. Escape cancels the innermost edit first: an apportionment row before
// the title. Any other key, or Escape with nothing in edit, goes to the base handler.
void TFormCPRPag::FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift)
{
    if (Key == VK_F1) {
        Application().HelpContext(9);
        return;
    }
    if (Key != VK_ESCAPE) {
        TFormBase::FormKeyDown(Sender, Key, Shift);
        return;
    }
    TQuery &rateio = Conta.QueryRateio;
    if (rateio.State() == dsEdit || rateio.State() == dsInsert) {
        if (Mensagem(QStringLiteral("Deseja realmente cancelar a alteração no rateio?"), 16) == 6)
            rateio.Cancel();
        // The key is cleared whether or not the cancel is confirmed, so the base handler never
        // acts on this Escape.
        Key = 0;
        return;
    }
    if (Conta.Editando()) {
        if (Mensagem(QStringLiteral("Deseja realmente cancelar a alteração na conta?"), 16) == 6) {
            // Code and company are read before Cancel, because Cancel moves the dataset off the
            // edited record. The title is then reopened with code 0 if the dataset is left empty,
            // otherwise with the same code.
            const int codigo = cprpag::campo(Conta.QueryCPR, "cprcod")->AsInteger();
            const int empresa = cprpag::campo(Conta.QueryCPR, "cprempparcod")->AsInteger();
            Conta.QueryCPR.Cancel();
            Conta.AbreTitulo(Conta.QueryCPR.IsEmpty() ? 0 : codigo, empresa);
            MostraTitulo();
        }
        Key = 0;
        return;
    }
    TFormBase::FormKeyDown(Sender, Key, Shift);
}

// Acts only while editing, with digits typed, and when a row with that cost centre already exists.
// Choosing "mrAlterar" loads the row into the line editors and keeps them. "mrExcluir" deletes the
// row, and any other choice clears the line editors as well.
void TFormCPRPag::EditRatCCCodExit()
{
    const QString d = SoDigitos(EditRatCCCod->Text());
    if (!Conta.Editando() || d.isEmpty() || !Conta.QueryRateio.Locate(QStringLiteral("rc_cc_id"), d.toInt()))
        return;
    const QString escolha = RegistroExistente();
    if (escolha == QLatin1String("mrAlterar")) {
        EditRatCCDes->SetText(cprpag::campo(Conta.QueryRateio, "cc_descricao")->AsString());
        // The value is shown with grouping and two decimals, as 1234.5 becomes "1.234,50" or
        // "1,234.50" depending on the locale's separators.
        EditRatVl->SetText(cprpag::campo(Conta.QueryRateio, "rc_vl")->AsDecimal().format(u"#,##0.00"));
        MemoRcObs->SetText(cprpag::campo(Conta.QueryRateio, "rc_obs")->AsString());
        return;
    }
    if (escolha == QLatin1String("mrExcluir"))
        Conta.ExcluiRateio(d.toInt());
    LimpaLinhas();
}

void TFormCPRPag::CodigoParaCampo(TEdit *edit, const char *coluna)
{
    // Skipped outside editing and while MostraTitulo fills the edits, so a displayed code is never
    // written back into the record.
    if (!Conta.Editando() || m_mostrando)
        return;
    // A code typed: a whole number, none when empty; anything else is
    // refused and the field keeps what it had.
    TField *f = cprpag::campo(Conta.QueryCPR, coluna);
    if (const std::optional<int> codigo = kv::InteiroDoCampo(edit->Text(), f->DisplayName()))
        f->SetAsInteger(*codigo);
    else
        f->Clear();
}

void TFormCPRPag::MostraTitulo()
{
    using cprpag::campo;
    // The flag stays up until every control is set, then DsCPRStateChange applies the enabled
    // states for the loaded title.
    m_mostrando = true;
    const TDataSet &t = Conta.QueryCPR;
    DBEdit10->SetHint(cprpag::dicaTipo(campo(t, "cprtipo")->AsString()));
    // Codes above zero get four digits, so 42 shows as "0042". Zero or less leaves the panel
    // blank.
    PanelCodigo->SetCaption(campo(t, "cprcod")->AsInteger() > 0 ? kv::Decimal(campo(t, "cprcod")->AsInteger()).format(u"0000")
                                                                : QString());
    // A single joined query brings the company name, partner, account and cost centre by code and
    // company. The eight columns are read by position, so their order must match the value indexes
    // below.
    const QVariantList v =
        RetornaValor(QStringLiteral("select e.pardes, cprparcod, p.pardes, p.parfan, cpr_conta_id, cast(conta_descricao "
                                    "|| ' (' || gc_descricao || ')' as varchar(254)), cpr_cc_id, cc_descricao from cpr "
                                    "left join par e on e.parcod = cprempparcod left join par p on p.parcod = cprparcod "
                                    "left join conta on conta_id = cpr_conta_id left join grupo_conta on gc_id = "
                                    "conta_gc_id left join centro_custo on cc_id = cpr_cc_id where cprcod = :0 and "
                                    "cprempparcod = :1"),
                     QVariantList{campo(t, "cprcod")->AsInteger(), campo(t, "cprempparcod")->AsInteger()})
            .toList();
    // An id of zero or less, including null, shows as an empty code. QVariantList::value gives an
    // empty variant when the query returns no row, so every text comes out blank.
    auto codigo = [](const QVariant &c) { return c.toInt() > 0 ? c.toString() : QString(); };
    EditEmpDes->SetText(v.value(0).toString());
    EditParCod->SetText(codigo(v.value(1)));
    EditParDes->SetText(v.value(2).toString());
    EditParFan->SetText(v.value(3).toString());
    EditContaCod->SetText(codigo(v.value(4)));
    EditContaDes->SetText(v.value(5).toString());
    EditCCCod->SetText(codigo(v.value(6)));
    EditCCDes->SetText(v.value(7).toString());
    // The quantity counts the instalments stored in the database for this title, not the rows of
    // the open instalment list.
    EditQtdePar->SetText(
        RetornaValor(QStringLiteral("select count(*) from cprpg where cprpgcprempparcod=:0 and cprpgcprcod=:1"),
                     QVariantList{campo(t, "cprempparcod")->AsInteger(), campo(t, "cprcod")->AsInteger()})
            .toString());
    const QString sta = campo(t, "cprsta")->AsString().trimmed();
    // An empty situation selects no item. Pending selects 0, and any other value selects 1.
    DBRGCprSta->SetItemIndex(sta.isEmpty() ? -1 : SituacaoCPRDeTexto(sta) == sitPendente ? 0 : 1);
    MostraTotaisRateio();
    m_mostrando = false;
    DsCPRStateChange();
}

void TFormCPRPag::MostraTotaisRateio()
{
    LblRateio->SetCaption(Conta.TotalRateioPercentual().format(u"#,##0.00"));
    LblValor->SetCaption(Conta.TotalRateioValor().format(u"#,##0.00"));
}

void TFormCPRPag::DsCPRStateChange()
{
    const bool editando = Conta.Editando();
    const bool inserindo = Conta.Inserindo();
    const bool registro = Conta.QueryCPR.Active() && !Conta.QueryCPR.IsEmpty();
    // Without a rights provider the default rights are used. Each of the insert, alter and delete
    // flags counts only when it equals "S".
    const kv::DireitosRotina d = kv::DireitosRotinaAtual ? kv::DireitosRotinaAtual() : kv::DireitosRotina{};
    kv::HabilitaBarraPadrao(this, editando, registro, d.privi == QLatin1String("S"),
                            d.priva == QLatin1String("S"), d.prive == QLatin1String("S"));
    // The instalment and apportionment line editors and the lookup buttons are enabled only while
    // the title is being edited.
    for (QWidget *w : std::initializer_list<QWidget *>{bbConta, bbCC, bbTC, bbRatCC, EditParcela, Edit2, EditTCCod,
                                                        MEditVenc, MkEditComp, EditRatCCCod, EditRatVl, MemoRcObs})
        w->setEnabled(editando);
    EditQtdePar->SetReadOnly(!editando);
    // A title that an invoice or a freight document generated keeps what came
    // from it: open only while it is being inserted.
    const bool origem = Conta.TituloDeOrigem() ? inserindo : editando;
    for (QWidget *w : std::initializer_list<QWidget *>{DBEditEmpCod, DBEdit8, DBEdit4, EditParCod, EditContaCod,
                                                        EditCCCod, bbPar, bbSetaPar, bbSetaConta, bbSetaCC})
        w->setEnabled(origem);
    // The situation can be changed only when the rights allow it and the title is being edited.
    DBRGCprSta->SetEnabled(Conta.Direitos.SituacaoEditavel() && editando);
    // The approval button is hidden while editing. Otherwise it is shown for one fixed login, or
    // for a user with the 'formcpagaprov' privilege row. The privilege query runs on every state
    // change.
    tbAprovacaoContasAPagar->setVisible(
        !editando
        && (LoginUsuario.compare(QLatin1String("kelvora"), Qt::CaseInsensitive) == 0
            || ExisteRegistro(QStringLiteral("select privmenuform from priv where privmenuform = 'formcpagaprov' and "
                                             "privusulogin =:0 "),
                              LoginUsuario)));
}

void TFormCPRPag::tbNovoClick(TObject *)
{
    // If Novo throws, the message is shown and the screen is left as it was. Only on success is it
    // refreshed and the line editors reset.
    try {
        Conta.Novo();
    } catch (const Exception &e) {
        Mensagem(e.Message(), 4);
        return;
    }
    MostraTitulo();
    LimpaLinhas();
}

void TFormCPRPag::tbAlterarClick(TObject *)
{
    using cprpag::campo;
    // The title's documents are checked first. A live document sends the user to renegotiation
    // instead of editing here, and a settled one refuses the edit.
    const auto docs = kv::SituacaoDocumentosTitulo(campo(Conta.QueryCPR, "cprempparcod")->AsInteger(),
                                                   campo(Conta.QueryCPR, "cprcod")->AsInteger());
    if (docs.vivo) {
        if (Mensagem(QStringLiteral("Esta conta não pode ser alterada na rotina de Lançamento.\r\nDeseja abrir a rotina "
                                    "Renegociação de Contas a Pagar para realizar a alteração?"),
                     16)
            != 6)
            return;
        // The renegotiation screen is found among the top-level widgets by class name, and its
        // filters are filled by child name. A child that is not found is skipped, and the select
        // button is clicked last.
        kv::MostraTela(QStringLiteral("TFormRenDocCPag"));
        // The renegotiation screen, once open, lists this title's documents.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (QLatin1String(w->metaObject()->className()) == QLatin1String("TFormRenDocCPag")) {
                const QDate lancamento = campo(Conta.QueryCPR, "cprdlan")->AsDateTime().date();
                if (auto *dev = w->findChild<TEdit *>(QStringLiteral("EditDev")))
                    dev->SetText(campo(Conta.QueryCPR, "cprparcod")->AsString());
                if (auto *nf = w->findChild<TEdit *>(QStringLiteral("EditNF")))
                    nf->SetText(campo(Conta.QueryCPR, "cprdocnum")->AsString());
                // Both due-date pickers get the entry date, so the range covers that one day.
                for (const char *nome : {"DTPVenc1", "DTPVenc2"})
                    if (auto *d = w->findChild<TDateTimePicker *>(QString::fromLatin1(nome)))
                        d->SetDate(lancamento);
                if (auto *b = w->findChild<TToolButton *>(QStringLiteral("tbSelecionar")))
                    b->Click();
            }
        return;
    }
    if (docs.baixado) {
        Mensagem(QStringLiteral("Documento já baixado!"), 4);
        return;
    }
    Conta.Altera();
}

void TFormCPRPag::tbExcluirClick(TObject *)
{
    using cprpag::campo;
    // Nothing is deleted unless Mensagem returns 6 for the question.
    if (Mensagem(QStringLiteral("Deseja realmente excluir esta conta?"), 1) != 6)
        return;
    const int empresa = campo(Conta.QueryCPR, "cprempparcod")->AsInteger();
    const int titulo = campo(Conta.QueryCPR, "cprcod")->AsInteger();
    try {
        // A false result means instalments are already settled, and the title stays as it was.
        if (!kv::ExcluiTituloPagar(empresa, titulo)) {
            Mensagem(QStringLiteral("Esse Conta a pagar possui parcelas que já foram baixadas.\r\nPrimeiro, deve-se "
                                    "estornar a baixa destas parcelas!"),
                     8);
            return;
        }
    } catch (const std::exception &e) {
        Mensagem(QString::fromUtf8(e.what()), 4);
        return;
    }
    // After deletion, the same code and company are reopened and the controls refilled from
    // whatever that returns.
    Conta.AbreTitulo(titulo, empresa);
    MostraTitulo();
}

void TFormCPRPag::tbBaixarClick(TObject *)
{
    using cprpag::campo;
    // Settling is offered only for open documents. A settled title gets a message, and any other
    // state does nothing.
    const auto docs = kv::SituacaoDocumentosTitulo(campo(Conta.QueryCPR, "cprempparcod")->AsInteger(),
                                                   campo(Conta.QueryCPR, "cprcod")->AsInteger());
    if (docs.aberto) {
        if (Mensagem(QStringLiteral("Deseja abrir a rotina Baixa de Contas a Pagar para realizar a operação?"), 16) != 6)
            return;
        kv::MostraTela(QStringLiteral("TFormBaiRC"), kv::LadoPagar);
        // If the settling screen was not created, nothing is prefilled.
        if (!FormBaiRC)
            return;
        const QDate lancamento = campo(Conta.QueryCPR, "cprdlan")->AsDateTime().date();
        // The date choice is set to its first item and both due dates to the entry date before its
        // search button is pressed, so the screen lists this title's instalments.
        FormBaiRC->ComboData->SetItemIndex(0);
        FormBaiRC->EditDev->SetText(campo(Conta.QueryCPR, "cprparcod")->AsString());
        FormBaiRC->EditNF->SetText(campo(Conta.QueryCPR, "cprdocnum")->AsString());
        FormBaiRC->DTPVenc1->SetDate(lancamento);
        FormBaiRC->DTPVenc2->SetDate(lancamento);
        FormBaiRC->ToolButton3->Click();
    } else if (docs.baixado) {
        Mensagem(QStringLiteral("Documento já baixado!"), 4);
    }
}

void TFormCPRPag::tbImprimirClick(TObject *)
{
    // The button is disabled while the report runs, to block a second click. It is re-enabled
    // afterwards, even when a std::exception is caught.
    tbImprimir->SetEnabled(false);
    try {
        if (!Conta.QueryCPR.Active() || Conta.QueryCPR.IsEmpty())
            Mensagem(QStringLiteral("Nestas condições não há o que ser impresso."), 8);
        else
            ExecutaRave(QStringLiteral("ContaPagar.RAV"), {QStringLiteral("Data")},
                        {kv::DataComCidade(DataHoraServidor(), false)},
                        {{QStringLiteral("RvQPagCPR"), &Conta.QueryCPR},
                         {QStringLiteral("RvQPagCPRPG"), &Conta.QueryCPRPg},
                         {QStringLiteral("RvQPagRateio"), &Conta.QueryRateio}});
    } catch (const std::exception &e) {
        Mensagem(QString::fromUtf8(e.what()), 4);
    }
    tbImprimir->SetEnabled(true);
}

void TFormCPRPag::tbGravarClick(TObject *)
{
    // The more specific handlers come first. A dataset error is handed over with PageControl1, an
    // abort is silent, and any other error becomes a message. Only a successful save refreshes the
    // controls.
    try {
        Conta.Gravar();
    } catch (const TExcecaoDataSet &e) {
        TratarExcecaoDataSet(e, PageControl1);
        return;
    } catch (const EAbort &) {
        return;
    } catch (const std::exception &e) {
        Mensagem(QString::fromUtf8(e.what()), 4);
        return;
    }
    MostraTitulo();
}

void TFormCPRPag::ToolButton3Click(TObject *)
{
    // The search dialog lives on the stack, so its callback can only fire during ShowModal. A
    // chosen title is opened and shown.
    TFormCPagBusca busca(this);
    busca.AoEscolher = [this](int codigo, int empresa) {
        Conta.AbreTitulo(codigo, empresa);
        MostraTitulo();
    };
    busca.ShowModal();
}

void TFormCPRPag::tbAprovacaoContasAPagarClick(TObject *)
{
    kv::MostraTela(QStringLiteral("TFormCpagAprov"));
}

void TFormCPRPag::DBRGCprStaClick(TObject *)
{
    // Clicks are ignored while the form sets the radio itself, outside editing, or with no item
    // chosen.
    if (m_mostrando || !Conta.Editando() || DBRGCprSta->ItemIndex() < 0)
        return;
    try {
        Conta.EscolheSituacao(SituacaoCPRParaTexto(DBRGCprSta->ItemIndex() == 0 ? sitPendente : sitAutorizada));
    } catch (const Exception &e) {
        Mensagem(e.Message(), 4);
        // On refusal, the radio returns to the situation Conta last read. The flag keeps that
        // reset from re-entering this handler.
        m_mostrando = true;
        DBRGCprSta->SetItemIndex(SituacaoCPRDeTexto(Conta.SituacaoLida()) == sitPendente ? 0 : 1);
        m_mostrando = false;
    }
}

// Shows the refusal text if there is any. It then focuses the control whose object name the
// refusal carries, when one is found.
void TFormCPRPag::Recusa(const ERecusaLinha &e)
{
    if (!e.Message().isEmpty())
        Mensagem(e.Message(), 4);
    if (QWidget *w = findChild<QWidget *>(e.Controle))
        w->setFocus();
}

// Clears both line editor sets and sets both dates to the server's current date, in the same
// day/month/year order the masks expect.
void TFormCPRPag::LimpaLinhas()
{
    for (TEdit *e : {EditParcela, Edit2, EditTCCod, EditTCDes, EditRatCCCod, EditRatCCDes, EditRatVl})
        e->Clear();
    MemoRcObs->Clear();
    const QString hoje = DataHoraServidor().date().toString(u"dd/MM/yyyy");
    MEditVenc->SetText(hoje);
    MkEditComp->SetText(hoje);
}

void TFormCPRPag::ConfirmaLinhaParcela()
{
    if (!Conta.Editando())
        return;
    // The due date goes through FormataData, then a dd/MM/yyyy parse. Text that does not parse
    // gives a null QDate, which Conta receives as is. The client's current date is passed as the
    // reference date.
    TContaPagar::LinhaParcela l{EditParcela->Text(), Edit2->Text(), EditTCCod->Text(), MkEditComp->Text(),
                                QDate::fromString(FormataData(MEditVenc->Text()), u"dd/MM/yyyy")};
    try {
        Conta.ConfirmaParcela(l, QDate::currentDate());
    } catch (const ERecusaLinha &e) {
        Recusa(e);
        return;
    } catch (const std::exception &e) {
        Mensagem(QString::fromUtf8(e.what()), 4);
        return;
    }
    LimpaLinhas();
    // After a confirmed line, the quantity shows the rows in the open instalment list.
    EditQtdePar->SetText(QString::number(Conta.QueryCPRPg.RecordCount()));
    EditParcela->setFocus();
}

void TFormCPRPag::EditParcelaExit()
{
    // A number that is no whole number names no instalment (the line
    // refuses it), never the digits it holds.
    int parcela = 0;
    // Acts only while editing, for a whole number that names an existing instalment.
    if (!Conta.Editando() || !kv::LeInteiroDigitado(EditParcela->Text(), &parcela) || !Conta.ExisteParcela(parcela))
        return;
    const QString d = QString::number(parcela);
    const QString escolha = RegistroExistente();
    try {
        if (escolha == QLatin1String("mrAlterar")) {
            const TContaPagar::LinhaParcela l = Conta.CarregaParcela(d.toInt());
            Edit2->SetText(l.valor);
            MEditVenc->SetText(l.vencimento.toString(u"dd/MM/yyyy"));
            MkEditComp->SetText(l.competencia);
            EditTCCod->SetText(l.cobranca);
            // The charge description is looked up again from the loaded charge code, since the
            // line only carries the code.
            EditTCDes->SetText(RetornaValor(QStringLiteral("select tcdes from tc where tccod=:0"), l.cobranca.toInt())
                                   .toString());
            return;
        }
        if (escolha == QLatin1String("mrExcluir"))
            Conta.ExcluiParcela(d.toInt());
    } catch (const Exception &e) {
        Mensagem(e.Message(), 4);
    }
    LimpaLinhas();
}

void TFormCPRPag::GeraParcelasDialogo()
{
    // Splitting is available only while a new title is being inserted.
    if (!Conta.Inserindo())
        return;
    TField *total = cprpag::campo(Conta.QueryCPR, "cprvt");
    // Refuses a null or non-positive total exactly as the total's exit check does, including
    // resetting it to 0.
    if (total->IsNull() || total->AsDecimal() <= kv::Decimal(0)) {
        total->SetAsInteger(0);
        EditQtdePar->Clear();
        Mensagem(QStringLiteral("Valor deve ser maior que zero."), 4);
        DBEdit8->setFocus();
        return;
    }
    TFormDivParc dialogo(this);
    // The dialog's fields are read however it was closed, so its values are used after any close.
    dialogo.ShowModal();
    try {
        // A count that is no whole number is refused, never read as none.
        const int quantidade = TextoParaInteiro(EditQtdePar->Text());
        const int intervalo = TextoParaInteiro(dialogo.EditDias->Text());
        // The quantity comes from this form and the first due date, interval, charge type and
        // same-day choice from the dialog. Any Exception from parsing or generating is shown as a
        // message.
        Conta.GeraParcelas(quantidade, dialogo.DtVenc->Date(), intervalo,
                           TextoParaInteiro(dialogo.EditTCCod->Text()), dialogo.CheckMesmodia->Checked());
    } catch (const Exception &e) {
        Mensagem(e.Message(), 4);
    }
}

void TFormCPRPag::ConfirmaLinhaRateio()
{
    // The apportionment line is ignored outside editing.
    if (!Conta.Editando())
        return;
    try {
        // Conta validates and stores the cost centre, value and remark text. A refusal focuses the
        // control it names.
        Conta.ConfirmaRateio(EditRatCCCod->Text(), EditRatVl->Text(), MemoRcObs->Text());
    } catch (const ERecusaLinha &e) {
        Recusa(e);
        return;
    } catch (const std::exception &e) {
        Mensagem(QString::fromUtf8(e.what()), 4);
        return;
    }
    // On success, the line editors are cleared and the totals refreshed, and focus returns to the
    // cost-centre code for the next line.
    LimpaLinhas();
    MostraTotaisRateio();
    EditRatCCCod->setFocus();
}
