/*
 * Lists receivable documents chosen by period, status, ordering and a folding advanced search, and
 * writes off the rows the user marks. Filtro gathers every control into a kv::FiltroCReceb.
 * Atualizar disables the controls and passes that filter to an AtualizacaoCReceb, whose Entregar
 * callback hands the result to Aplicar. Aplicar loads the rows and totals and enables the controls
 * again. Marks in the "chk" column live only in QueryCR's cached data. DocumentosMarcados turns
 * them into a comma-separated code list for TFormBaixaCReceb, and a completed write-off triggers a
 * new query.
 */
#include "finance/receivables/TFormCReceb.h"

#include "core/ComponentesDiversos.h"
#include "core/Mensagem.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TFramePainelMeses.h"
#include "core/TFrameValorMinMax.h"
#include "core/TGridCustomizado.h"
#include "core/TPainelResizer.h"
#include "finance/receivables/FiltroBaixados.h"
#include "finance/receivables/PainelBaixados.h"
#include "finance/receivables/TFormBaixaCReceb.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"
#include "shell/RegistroTelas.h"

#include <QEvent>
#include <QStringList>

// The destructor clears this pointer when it still refers to the form being destroyed.
TFormCReceb *FormCReceb = nullptr;

namespace {

// Builds a 22-pixel-high combo with the first item already selected, so ItemIndex starts at 0
// rather than -1.
TComboBox *comboCReceb(QWidget *pai, const char *nome, const QStringList &itens, int x, int y, int largura)
{
    auto *c = new TComboBox(pai);
    c->SetName(QString::fromLatin1(nome));
    c->SetItems(itens);
    c->SetItemIndex(0);
    c->SetBounds(x, y, largura, 22);
    return c;
}

// The folded advanced search shows its caption alone: its filters appear as
// soon as it unfolds.
class BuscaDobravel : public QObject
{
public:
    // Parented to the box, so it is deleted with it. The content starts hidden. On every Resize of
    // the box, the content is shown only when the box is taller than the folded height. With 12
    // from the constructor, a 12-high box hides the filters and a 260-high box shows them.
    // Returning false lets the resize continue normally.
    BuscaDobravel(QWidget *caixa, QWidget *conteudo, int recolhido)
        : QObject(caixa), m_caixa(caixa), m_conteudo(conteudo), m_recolhido(recolhido)
    {
        caixa->installEventFilter(this);
        m_conteudo->setVisible(false);
    }
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Resize)
            m_conteudo->setVisible(m_caixa->height() > m_recolhido);
        return false;
    }

private:
    QWidget *m_caixa, *m_conteudo;
    int m_recolhido;
};

// Buttons share one row at y 6 and are 120 wide; callers space them 128 apart.
TBitBtn *botaoCReceb(QWidget *pai, const char *nome, const char *texto, int x)
{
    auto *b = new TBitBtn(pai, QString::fromUtf8(texto));
    b->SetName(QString::fromLatin1(nome));
    b->SetBounds(x, 6, 120, 28);
    return b;
}

} // namespace

TFormCReceb::TFormCReceb(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormCReceb"));
    SetCaption(QStringLiteral("Contas a Receber"));
    SetKeyPreview(true);
    resize(1100, 680);
    PanelTitulo = kv::PainelTituloEm(this, QStringLiteral("CONTAS A RECEBER [V15.07.17.01]"));

    auto *botoes = new TPanel(this);
    botoes->SetName(QStringLiteral("PanelBotoes"));
    botoes->SetAlign(alTop);
    botoes->SetHeight(40);
    // The captions name F keys that OnKeyDown handles, except F3, which that handler does not
    // test.
    bbSelecionar = botaoCReceb(botoes, "bbSelecionar", "Selecionar (F2)", 8);
    bbNovo = botaoCReceb(botoes, "bbNovo", "Novo (F1)", 136);
    bbRenegociar = botaoCReceb(botoes, "bbRenegociar", "Renegociar (F3)", 264);
    bbBaixar = botaoCReceb(botoes, "bbBaixar", "Baixar (F4)", 392);

    auto *periodo = new TGroupBox(this, QStringLiteral("Período"));
    periodo->SetName(QStringLiteral("GroupPeriodo"));
    periodo->SetAlign(alTop);
    periodo->SetHeight(110);
    FramePainelMeses1 = new TFramePainelMeses(periodo);
    FramePainelMeses1->SetBounds(8, 18, 520, 40);
    // Index 1 makes Filtro filter by launch date instead of due date.
    CBData = comboCReceb(periodo, "CBData", {QStringLiteral("Dt.Venc."), QStringLiteral("Dt.Lanc.")}, 8, 70, 90);
    DTP1Ab = kv::DataEm(periodo, "DTP1Ab", 104, 70);
    DTP2Ab = kv::DataEm(periodo, "DTP2Ab", 222, 70);
    CBQData = kv::CaixaEm(periodo, "CBQData", "Qualquer Data", 342, 72, 120);
    kv::RotuloEm(periodo, "Situação", 540, 18);
    // The order of these items matters: Filtro clamps the index to 0..5, and HabilitarControles
    // compares it with kv::Antecipados and kv::Recebidos.
    cbStatus = comboCReceb(periodo, "cbStatus",
                           {QStringLiteral("Em aberto"), QStringLiteral("Vencidos"), QStringLiteral("A vencer"),
                            QStringLiteral("Antecipados"), QStringLiteral("Recebidos"), QStringLiteral("Todos")},
                           540, 34, 140);
    kv::RotuloEm(periodo, "Ordenar por", 700, 18);
    // The index of the chosen item is passed as the filter's ordem, and the check box beside it
    // gives the direction.
    CBOrdAb = comboCReceb(periodo, "CBOrdAb",
                          {QStringLiteral("Dt.Venc"), QStringLiteral("Dt. Emi"), QStringLiteral("Dt.Lan"),
                           QStringLiteral("Parceiro"), QStringLiteral("Valor"), QStringLiteral("N.Fiscal"),
                           QStringLiteral("Doc/Cheque"), QStringLiteral("RCA"), QStringLiteral("Cód Rota"),
                           QStringLiteral("Município")},
                          700, 34, 120);
    CBCrescAb = kv::CaixaEm(periodo, "CBCrescAb", "Crescente", 830, 36, 100);
    CBCrescAb->SetChecked(true);
    EditBusca = kv::TextoFiltroEm(periodo, "EditBusca", "Busca", 540, 62, 280);

    // Starts 260 high; Ctrl+F calls the resizer, built with 12 and 260, to fold or unfold it.
    GroupBuscaAvancada = new TGroupBox(this, QStringLiteral("Busca avançada ( Ctrl + F )"));
    GroupBuscaAvancada->SetName(QStringLiteral("GroupBuscaAvancada"));
    GroupBuscaAvancada->SetAlign(alTop);
    GroupBuscaAvancada->SetHeight(260);
    auto *avancada = new TPanel(GroupBuscaAvancada);
    avancada->SetName(QStringLiteral("PanelBuscaAvancada"));
    avancada->SetBounds(2, 16, 1000, 240);
    {
        QWidget *g = avancada;
        EditNF = kv::TextoFiltroEm(g, "EditNF", "N.Fiscal", 8, 4, 110);
        EditDoc = kv::TextoFiltroEm(g, "EditDoc", "Doc/Cheque", 126, 4, 110);
        EditNN = kv::TextoFiltroEm(g, "EditNN", "N.Número", 244, 4, 110);
        EditArqRemessa = kv::TextoFiltroEm(g, "EditArqRemessa", "Arq. remessa", 362, 4, 150);
        EditObs = kv::TextoFiltroEm(g, "EditObs", "Obs", 520, 4, 150);
        EditObsBoleto = kv::TextoFiltroEm(g, "EditObsBoleto", "Obs. Boleto", 678, 4, 150);
        // These code filters go through CodigoDoFiltro. Atualizar shows any Exception raised while
        // the filter is being built and then requests nothing.
        EditTC = kv::TextoFiltroEm(g, "EditTC", "Cobrança", 8, 70, 80);
        EditConta = kv::TextoFiltroEm(g, "EditConta", "Conta", 96, 70, 80);
        EditParCod = kv::TextoFiltroEm(g, "EditParCod", "Parceiro", 184, 70, 80);
        editCart = kv::TextoFiltroEm(g, "editCart", "Carteira", 272, 70, 80);
        EditRca = kv::TextoFiltroEm(g, "EditRca", "Vendedor", 360, 70, 80);
        EditRota = kv::TextoFiltroEm(g, "EditRota", "Rota", 448, 70, 80);
        EditMun = kv::TextoFiltroEm(g, "EditMun", "Município", 536, 70, 80);
        EditGrupo = kv::TextoFiltroEm(g, "EditGrupo", "Grupo", 624, 70, 80);
        EditLoc = kv::TextoFiltroEm(g, "EditLoc", "Localidade", 712, 70, 80);
        kv::RotuloEm(g, "Valor Nota Fiscal", 300, 120);
        FrVlNotaFiscal = new TFrameValorMinMax(g);
        FrVlNotaFiscal->SetName(QStringLiteral("FrVlNotaFiscal"));
        FrVlNotaFiscal->SetBounds(300, 136, 330, 30);
        kv::RotuloEm(g, "Dias Atraso", 640, 120);
        frDiasAtraso = new TFrameValorMinMax(g);
        frDiasAtraso->SetName(QStringLiteral("frDiasAtraso"));
        frDiasAtraso->SetBounds(640, 136, 330, 30);
        kv::RotuloEm(g, "Tipo de Parceiros", 8, 120);
        ComboBoxParceiro = comboCReceb(
            g, "ComboBoxParceiro", {QStringLiteral("Todos"), QStringLiteral("Fornecedores"), QStringLiteral("Clientes")},
            8, 136, 140);
        kv::RotuloEm(g, "Tipo de Cobrança", 160, 120);
        ComboBoxTc = comboCReceb(g, "ComboBoxTc", {QStringLiteral("Todos")}, 160, 136, 120);
    }
    m_resizer = std::make_unique<TPainelResizer>(GroupBuscaAvancada, 12, 260);
    new BuscaDobravel(GroupBuscaAvancada, avancada, 12);

    PanelSumarioAb = new TPanel(this);
    PanelSumarioAb->SetName(QStringLiteral("PanelSumarioAb"));
    PanelSumarioAb->SetAlign(alBottom);
    PanelSumarioAb->SetHeight(24);
    // Placeholder text until Aplicar writes the real count and total.
    PanelSumarioAb->SetCaption(QStringLiteral("Qt.Títulos: 00              Total: 00,00"));

    QueryCR.SetName(QStringLiteral("QueryCR"));
    QueryCR.SetDatabase(vuzov);
    // Marks live in the list only; nothing is written back.
    QueryCR.SetCachedUpdates(true);
    DsCR.SetDataSet(&QueryCR);
    DBGridDocAb = kv::GradeEm(this, "DBGridDocAb", &DsCR, 0, 0, 0, 0,
                              {{"chk", " "},
                               {"doccod", "Código"},
                               {"doctipo", "Tipo"},
                               {"docsta", "Status"},
                               {"docnum", "Documento"},
                               {"tctdoc", "Tipo Cobrança"},
                               {"doctccod", "Código Cobrança"},
                               {"docdvenc", "Dt. Venc"},
                               {"docv", "Valor"},
                               {"pardes", "Razão"},
                               {"docdpag", "Dt. Pag."}});
    DBGridDocAb->SetAlign(alClient);
    DBGridDocAb->SetReadOnly(true);
    // Makes the first grid column, "chk", the marking column; DocumentosMarcados collects the rows
    // marked "X".
    m_grade = std::make_unique<TGridCustomizado>(DBGridDocAb);
    m_grade->DefinirColunaMarcacao(DBGridDocAb->Columns(0));

    // Bound to the session database; each result it delivers goes to Aplicar.
    m_atualizacao = std::make_unique<kv::AtualizacaoCReceb>(this, *vuzov);
    m_atualizacao->Entregar = [this](kv::ResultadoCReceb &r) { Aplicar(r); };

    FramePainelMeses1->OnMudarPeriodo = [this](const QDate &i, const QDate &f) { DefinirPeriodo(i, f); };
    // Changing status or either date, or clicking Selecionar, all run the same query request.
    const auto pedir = [this](TObject *) { Atualizar(); };
    cbStatus->OnChange = pedir;
    DTP1Ab->OnChange = pedir;
    DTP2Ab->OnChange = pedir;
    bbSelecionar->OnClick = pedir;
    bbBaixar->OnClick = [this](TObject *s) { bbBaixarClick(s); };
    bbNovo->OnClick = [this](TObject *s) { bbNovoClick(s); };
    // Renegotiation carries no action on this screen.
    bbRenegociar->OnClick = [](TObject *) {};
    // Enter is swallowed so the edit does not process it, and it runs the query.
    EditBusca->OnKeyPress = [this](TObject *, QChar &k) {
        if (k == QLatin1Char('\r')) {
            k = QChar();
            Atualizar();
        }
    };
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState s) {
        if (k == Qt::Key_F && (s & ssCtrl)) {
            if (!m_tiposCarregados) {
                m_tiposCarregados = true;
                QStringList tipos{QStringLiteral("Todos")};
                for (auto q = AbreConsulta(QStringLiteral("select distinct(tctdoc) as tctdoc from tc order by tctdoc"));
                     !q->Eof(); q->Next())
                    tipos << q->FieldByName(QStringLiteral("tctdoc"))->AsString().trimmed();
                ComboBoxTc->SetItems(tipos);
                ComboBoxTc->SetItemIndex(0);
            }
            m_resizer->Alternar();
        } else if (k == Qt::Key_Escape) {
            Close();
        } else if (k == Qt::Key_F1 && bbNovo->Enabled()) {
            bbNovoClick(nullptr);
        } else if (k == Qt::Key_F2 && bbSelecionar->Enabled()) {
            Atualizar();
        } else if (k == Qt::Key_F4 && bbBaixar->Enabled()) {
            bbBaixarClick(nullptr);
        }
    };

    // The period starts on the server's current month, with the date pickers copied from the
    // frame. The action buttons wait for the first result.
    const QDate hoje = DataHoraServidor().date();
    FramePainelMeses1->DefinirMes(hoje);
    DTP1Ab->SetDate(FramePainelMeses1->DataInicio());
    DTP2Ab->SetDate(FramePainelMeses1->DataFim());
    for (TBitBtn *b : {bbNovo, bbRenegociar, bbBaixar})
        b->SetEnabled(false);
}

TFormCReceb::~TFormCReceb()
{
    if (FormCReceb == this)
        FormCReceb = nullptr;
}

kv::FiltroCReceb TFormCReceb::Filtro() const
{
    kv::FiltroCReceb f;
    f.empresa = CodigoEmpresa;
    f.qualquerData = CBQData->Checked();
    f.porLancamento = CBData->ItemIndex() == 1;
    f.de = DTP1Ab->Date();
    f.ate = DTP2Ab->Date();
    f.status = qBound(0, cbStatus->ItemIndex(), 5);
    f.notaFiscal = EditNF->Text();
    f.documento = EditDoc->Text();
    f.nossoNumero = EditNN->Text();
    f.arquivoRemessa = EditArqRemessa->Text().toUpper();
    f.observacao = EditObs->Text().toUpper();
    f.observacaoBoleto = EditObsBoleto->Text().toUpper();
    f.cobranca = kv::CodigoDoFiltro(EditTC->Text(), QStringLiteral("Cobrança"));
    f.conta = kv::CodigoDoFiltro(EditConta->Text(), QStringLiteral("Conta"));
    f.parceiro = kv::CodigoDoFiltro(EditParCod->Text(), QStringLiteral("Parceiro"));
    f.carteira = kv::CodigoDoFiltro(editCart->Text(), QStringLiteral("Carteira"));
    f.vendedor = kv::CodigoDoFiltro(EditRca->Text(), QStringLiteral("Vendedor"));
    f.rota = kv::CodigoDoFiltro(EditRota->Text(), QStringLiteral("Rota"));
    f.municipio = kv::CodigoDoFiltro(EditMun->Text(), QStringLiteral("Município"));
    f.grupo = kv::CodigoDoFiltro(EditGrupo->Text(), QStringLiteral("Grupo"));
    f.localidade = kv::CodigoDoFiltro(EditLoc->Text(), QStringLiteral("Localidade"));
    f.tipoParceiro = ComboBoxParceiro->ItemIndex();
    if (ComboBoxTc->ItemIndex() > 0)
        f.tipoCobranca = ComboBoxTc->Text();
    f.faixaValor = FrVlNotaFiscal->CondicaoSQL(
        QStringLiteral("cast(case when docv is null then 0 else docv end as numeric(14,4))"), 0);
    f.faixaAtraso = frDiasAtraso->CondicaoSQL(
        QStringLiteral("case when cast(now() as date)-docdvenc  > 0 then cast(now() as date)-docdvenc else 0 end"), 1);
    f.busca = EditBusca->Text();
    f.ordem = CBOrdAb->ItemIndex();
    f.crescente = CBCrescAb->Checked();
    return f;
}

// The filter is built before the controls are disabled, so an error leaves them enabled and sends
// no request.
void TFormCReceb::Atualizar()
{
    kv::FiltroCReceb filtro;
    try {
        filtro = Filtro();
    } catch (const Exception &e) {
        Mensagem(e.Message(), 4);
        return;
    }
    HabilitarControles(false);
    m_atualizacao->Pedir(filtro);
}

// Rows and totals are replaced only when the result carries rows; otherwise the previous list
// stays. The controls are enabled on every path, and any error text is shown after that.
void TFormCReceb::Aplicar(kv::ResultadoCReceb &r)
{
    if (r.linhas) {
        QueryCR.AbrirCom(std::move(r.linhas));
        QueryCR.FieldByName(QStringLiteral("docv"))->SetDisplayFormat(QStringLiteral("#,##0.00"));
        PanelSumarioAb->SetCaption(QStringLiteral("Qt.Títulos: ") + QString::number(r.quantidade)
                                   + QStringLiteral("              Total: ") + r.total.format(u"#,##0.00"));
    }
    HabilitarControles(true);
    if (!r.erro.isEmpty())
        Mensagem(QStringLiteral("Erro na abertura da tabela\n") + r.erro, 4);
}

// Passing false disables everything. When enabling, Novo needs an open list; Renegociar is also
// blocked for Antecipados and Recebidos, and Baixar only for Recebidos. For example, with
// Recebidos and an open list, Novo is the only one of the three left enabled.
void TFormCReceb::HabilitarControles(bool habilitar)
{
    bbSelecionar->SetEnabled(habilitar);
    EditBusca->SetEnabled(habilitar);
    FramePainelMeses1->Habilitar(habilitar);
    const bool aberta = habilitar && QueryCR.Active();
    const int status = cbStatus->ItemIndex();
    bbNovo->SetEnabled(aberta);
    bbRenegociar->SetEnabled(aberta && status != kv::Antecipados && status != kv::Recebidos);
    bbBaixar->SetEnabled(aberta && status != kv::Recebidos);
}

void TFormCReceb::DefinirPeriodo(const QDate &inicio, const QDate &fim)
{
    DTP1Ab->SetDate(inicio);
    DTP2Ab->SetDate(fim);
    Atualizar();
}

// Reads rows 1..RecordCount through ValueAt, so the cursor never moves. Marked rows with codes 12
// and 15 give "12,15". The result is empty when the list is closed or nothing is marked.
QString TFormCReceb::DocumentosMarcados()
{
    QStringList codigos;
    if (QueryCR.Active()) {
        const TField *marca = QueryCR.FieldByName(QStringLiteral("chk"));
        const TField *codigo = QueryCR.FieldByName(QStringLiteral("doccod"));
        for (int r = 1; r <= QueryCR.RecordCount(); ++r)
            if (QueryCR.ValueAt(r, marca).toString() == QLatin1String("X"))
                codigos << QueryCR.ValueAt(r, codigo).toString();
    }
    return codigos.join(QLatin1Char(','));
}

// m_baixando stops a second write-off, for example from F4, while the modal dialog is open. Baixou
// is read before the dialog is destroyed. Exceptions are shown, and the list is queried again only
// after a write-off.
void TFormCReceb::bbBaixarClick(TObject *)
{
    if (m_baixando)
        return;
    const QString codigos = DocumentosMarcados();
    if (codigos.isEmpty()) {
        Mensagem(QStringLiteral("Selecione pelo menos um documentos."), 4);
        return;
    }
    m_baixando = true;
    bool baixou = false;
    try {
        TFormBaixaCReceb baixa(this);
        baixa.CarregarDocumentos(codigos);
        baixa.ShowModal();
        baixou = baixa.Baixou;
    } catch (const Exception &e) {
        Mensagem(e.Message(), 4);
    }
    m_baixando = false;
    if (baixou)
        Atualizar();
}

// Opens the registered screen by its class name; this form does not refresh afterwards.
void TFormCReceb::bbNovoClick(TObject *)
{
    kv::MostraTela(QStringLiteral("TFormCRecebCad"));
}
