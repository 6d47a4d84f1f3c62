#include "sales/orders/pv/TFormPVBusca.h"

#include "core/CamposCodigo.h"
#include "core/DialogosBusca.h"
#include "core/EstadoInterface.h"
#include "core/FiltrosTecla.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasForm.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "core/ValidacaoCodigo.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"
#include "shell/PrivilegiosEspeciais.h"

int TFormPVBusca::ColunaBusca = 0;
bool TFormPVBusca::ColunaTexto = false;
std::function<QDateTime()> TFormPVBusca::Relogio = [] { return QDateTime::currentDateTime(); };

namespace tformpvbusca {

TEdit *edit(QWidget *pai, const char *nome, int x, int y, int largura, bool somenteLeitura)
{
    auto *e = new TEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    e->SetBounds(x, y, largura, 22);
    e->SetReadOnly(somenteLeitura);
    if (somenteLeitura)
        e->SetTabStop(false);
    return e;
}

TCheckBox *caixa(QWidget *pai, const char *nome, const char *titulo, int x, int y, bool marcada)
{
    auto *c = new TCheckBox(pai, QString::fromUtf8(titulo));
    c->SetName(QString::fromLatin1(nome));
    c->SetBounds(x, y, 8 * int(qstrlen(titulo)) + 24, 20);
    c->SetChecked(marcada);
    return c;
}

void rotulo(QWidget *pai, const char *titulo, int x, int y)
{
    (new TLabel(pai, QString::fromUtf8(titulo)))->SetBounds(x, y, 8 * int(qstrlen(titulo)) + 8, 15);
}

} // namespace tformpvbusca

TFormPVBusca::TFormPVBusca(QWidget *parent) : kv::FormBusca(300, ColunaTexto, parent)
{
    using namespace tformpvbusca;
    SetName(QStringLiteral("FormPVBusca"));
    SetCaption(QStringLiteral("Busca - [v23.09.26.01]"));
    SetKeyPreview(true);
    resize(1000, 600);

    GroupBoxFiltro = new TGroupBox(this, QStringLiteral("Filtro"));
    GroupBoxFiltro->SetName(QStringLiteral("GroupBoxFiltro"));
    GroupBoxFiltro->SetAlign(alTop);
    GroupBoxFiltro->SetHeight(170);
    QWidget *g = GroupBoxFiltro;

    // The code filters, each with its search button and description.
    const auto filtro = [g](const char *nome, const char *titulo, int x, int y, const char *botao,
                            const char *descricao, TEdit *&codigo, TBitBtn *&busca, TEdit *&texto) {
        const kv::CodigoBusca c = kv::CodigoComBusca(g, nome, titulo, x, y);
        c.botao->SetName(QString::fromLatin1(botao));
        c.descricao->SetName(QString::fromLatin1(descricao));
        codigo = c.codigo;
        busca = c.botao;
        texto = c.descricao;
    };
    filtro("EditDev", "Cliente", 8, 16, "bbDev", "EditDevDes", EditDev, bbDev, EditDevDes);
    EditDevFan = edit(g, "EditDevFan", 328, 32, 150, true);
    filtro("EditCarCod", "Carregamento / Motorista", 8, 58, "bbCar", "EditCarMotDes", EditCarCod, bbCar,
           EditCarMotDes);
    filtro("EditRca", "Vendedor", 8, 100, "bbRCA", "EditRcaDes", EditRca, bbRCA, EditRcaDes);
    rotulo(g, "Nota", 340, 58);
    EditNota = edit(g, "EditNota", 340, 74, 90, false);
    filtro("EditLoccod", "Localidade", 490, 16, "bbLoc", "EditLocDes", EditLoccod, bbLoc, EditLocDes);
    filtro("EditEmpCod", "Empresa", 490, 58, "bbEmp", "EditEmpDes", EditEmpCod, bbEmp, EditEmpDes);

    cbAP = caixa(g, "cbAP", "Orçamento", 340, 100, true);
    cbAB = caixa(g, "cbAB", "Bloqueado", 440, 100, true);
    cbAA = caixa(g, "cbAA", "Aprovado", 540, 100, true);
    cbMP = caixa(g, "cbMP", "Separando", 340, 122, true);
    cbMT = caixa(g, "cbMT", "Montado", 440, 122, true);
    cbFT = caixa(g, "cbFT", "Faturado", 540, 122, false);

    GroupBoxOperacao = new TGroupBox(g, QStringLiteral("Operação"));
    GroupBoxOperacao->SetName(QStringLiteral("GroupBoxOperacao"));
    GroupBoxOperacao->SetBounds(770, 10, 210, 44);
    CBG = caixa(GroupBoxOperacao, "CBG", "G", 8, 18, true);
    CBGC = caixa(GroupBoxOperacao, "CBGC", "GC", 70, 18, true);
    CBC = caixa(GroupBoxOperacao, "CBC", "C", 140, 18, true);
    GroupBoxPedidos = new TGroupBox(g, QStringLiteral("Pedidos"));
    GroupBoxPedidos->SetName(QStringLiteral("GroupBoxPedidos"));
    GroupBoxPedidos->SetBounds(770, 56, 210, 44);
    cbBloq = caixa(GroupBoxPedidos, "cbBloq", "Somente Bloqueado Auto.", 8, 18, false);
    chkObservacao = caixa(g, "chkObservacao", "Somente Com Observação", 770, 104, false);
    rotulo(g, "Canal de Venda", 640, 100);
    cbCanalVenda = kv::ComboLista(g, "cbCanalVenda",
                                  {QStringLiteral("Todos"), QStringLiteral("Pedido de Venda"),
                                   QStringLiteral("Força de Vendas")},
                                  640, 116, 124);
    GroupBoxPeriodo = new TGroupBox(g, QStringLiteral("Período"));
    GroupBoxPeriodo->SetName(QStringLiteral("GroupBoxPeriodo"));
    GroupBoxPeriodo->SetBounds(8, 140, 420, 28);
    DTPVenc1 = new TDateTimePicker(GroupBoxPeriodo);
    DTPVenc1->SetName(QStringLiteral("DTPVenc1"));
    DTPVenc1->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    DTPVenc1->SetBounds(8, 4, 110, 22);
    DTPVenc2 = new TDateTimePicker(GroupBoxPeriodo);
    DTPVenc2->SetName(QStringLiteral("DTPVenc2"));
    DTPVenc2->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    DTPVenc2->SetBounds(124, 4, 110, 22);
    CheckQData = caixa(GroupBoxPeriodo, "CheckQData", "Qualquer Data", 244, 4, false);
    bbSelecionar = new TBitBtn(g, QStringLiteral("Selecionar"));
    bbSelecionar->SetName(QStringLiteral("bbSelecionar"));
    bbSelecionar->SetBounds(870, 134, 110, 28);

    QueryBusca.SetName(QStringLiteral("QueryBusca"));
    QueryBusca.SetDatabase(vuzov);
    DsBusca.SetDataSet(&QueryBusca);
    DBGridB->SetDataSource(&DsBusca);
    const char *const colunas[][2] = {
        {"pvcod", "Número"},     {"pvempparcod", "Filial"},  {"pvcadhorario", "Dt.Lan"},  {"codcli", "Cód.Cli"},
        {"cliente", "Cliente"},  {"pvvltotal", "Total"},     {"pvvltotalate", "Vl.Atendido"}, {"cob", "Cob"},
        {"plpg", "Pl.Pg"},       {"pvsit", "Situação"},      {"opnf", "Oper"},        {"fantasia", "Fantasia"},
        {"rca", "Vendedor"},     {"localidade", "Localidade"}, {"cidade", "Cidade"},  {"uf", "UF"},
        {"pvcadusuparcod", "Cód.Func"}};
    for (const auto &c : colunas)
        DBGridB->AddColumn(QString::fromLatin1(c[0]))->Title()->SetCaption(QString::fromUtf8(c[1]));
    QueryBusca.AfterOpen = [](TDataSet *ds) {
        for (const char *c : {"pvvltotal", "pvvltotalate"})
            if (TField *f = ds->FindField(QString::fromLatin1(c)))
                f->SetDisplayFormat(QStringLiteral("#,##0.00"));
    };

    // The filters that re-select at once.
    ligaFiltroCodigo(EditDev, {EditDevDes, EditDevFan}, bbDev);
    ligaFiltroCodigo(EditRca, {EditRcaDes}, bbRCA);
    ligaFiltroCodigo(EditCarCod, {EditCarMotDes}, bbCar);
    // Locality and company fill their description and count at the next
    // selection.
    auto *loc = new TCriadorLookup(
        EditLoccod, {EditLocDes}, bbLoc,
        TCriadorSQL(QStringLiteral("loc"), QStringLiteral("loccod"), QStringLiteral(" locdes as descricao")).Provedor());
    loc->SoDigitos = true;
    new TCriadorLookup(EditEmpCod, {EditEmpDes}, bbEmp, [this](QObject *, quint8 tipo, QString &sql) {
        sql = MontaSQLBuscaFiltro(EditEmpCod, tipo);
    });
    EditNota->OnKeyPress = [](TObject *, QChar &k) { SoNumero(k); };
    EditNota->OnExit = [this](TObject *s) {
        SaiCampo(s);
        SelecionarPedidos();
    };

    DoCreate();

    for (TCheckBox *c : {cbAP, cbAB, cbAA, cbMP, cbMT, cbFT, CBG, CBGC, CBC, cbBloq, chkObservacao, CheckQData})
        c->OnClick = [this](TObject *) { SelecionarPedidos(); };
    cbCanalVenda->OnChange = [this](TObject *) { SelecionarPedidos(); };
    bbSelecionar->OnClick = [this](TObject *) { SelecionarPedidos(); };
    OnKeyPress = [](TObject *s, QChar &k) { TeclaPressionada(s, k); };
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) { TeclaForm(nullptr, k, nullptr, this); };
}

TFormPVBusca::~TFormPVBusca() = default;

void TFormPVBusca::FormCreate(TObject *)
{
    if (!ModeloPrivAcaoUsuario::VisualizaVendaDeTerceiros()) {
        // A seller sees only his own sales.
        EditRca->SetText(QString::number(CodigoUsuario));
        ValidaCodigo(nullptr, EditRca, {EditRcaDes}, MontaSQLBuscaFiltro(EditRca, 1), MontaSQLBuscaFiltro(EditRca, 2),
                     bbRCA, true, true);
        EditRca->SetReadOnly(true);
        bbRCA->SetEnabled(false);
    }
    const QDateTime agora = Relogio();
    DTPVenc2->SetDate(agora.date());
    DTPVenc1->SetDate(agora.date().addDays(-7));
}

void TFormPVBusca::FormShow(TObject *)
{
    PiscaJanela();
    SelecionarPedidos();
}

kv::FiltroBuscaPedido TFormPVBusca::Filtro() const
{
    kv::FiltroBuscaPedido f;
    f.cliente = EditDev->Text();
    f.carregamento = EditCarCod->Text();
    f.vendedor = EditRca->Text();
    f.nota = EditNota->Text();
    f.localidade = EditLoccod->Text();
    f.empresa = EditEmpCod->Text();
    const std::pair<TCheckBox *, const char *> status[] = {{cbAP, "AP"}, {cbAB, "AB"}, {cbAA, "AA"},
                                                           {cbMP, "MP"}, {cbMT, "MT"}, {cbFT, "FT"}};
    for (const auto &[caixa, codigo] : status)
        if (caixa->Checked())
            f.status << QString::fromLatin1(codigo);
    const std::pair<TCheckBox *, const char *> operacoes[] = {{CBG, "G"}, {CBGC, "GC"}, {CBC, "C"}};
    for (const auto &[caixa, codigo] : operacoes)
        if (caixa->Checked())
            f.operacoes << QString::fromLatin1(codigo);
    f.somenteBloqueado = cbBloq->Checked();
    f.somenteComObservacao = chkObservacao->Checked();
    f.canal = cbCanalVenda->ItemIndex();
    f.qualquerData = CheckQData->Checked();
    f.de = DTPVenc1->Date();
    f.ate = DTPVenc2->Date();
    return f;
}

void TFormPVBusca::SelecionarPedidos()
{
    QueryBusca.Close();
    QueryBusca.SQL.SetText(kv::SqlBuscaPedidos(Filtro()));
    if (ColunaBusca < 0 || ColunaBusca >= DBGridB->ColumnCount())
        ColunaBusca = 0;
    DefineColunaBusca(DBGridB->Columns(ColunaBusca));
    kv::LigaPadrao(QueryBusca, QStringLiteral("%"));
    AbreTabela(&QueryBusca);
    TColumn *coluna = DBGridB->Columns(ColunaBusca);
    kv::SegueTipoColuna(ColunaTexto, kv::MostraColunaBusca(StatusBar1, coluna));
    focaColunaBusca();
}

void TFormPVBusca::DefineColunaBusca(TColumn *coluna)
{
    if (!coluna || coluna->FieldName().isEmpty())
        return;
    kv::SegueTipoColuna(ColunaTexto, kv::TipoColuna(coluna->Field()));
    QueryBusca.SQL.SetText(kv::ReconstroiBusca(QueryBusca.SQL.Text(), coluna->FieldName(),
                                               kv::ReconstrucaoBusca::DigitacaoL2L4, OrdemDecrescente));
    ColunaBusca = coluna->Index();
}

void TFormPVBusca::focaColunaBusca()
{
    if (DBGridB->SelectedIndex() != ColunaBusca)
        DBGridB->SetSelectedIndex(ColunaBusca);
}

void TFormPVBusca::DBGridBKeyPress(TObject *, QChar &Key)
{
    kv::FiltraTeclaBusca(Key, ColunaTexto, false);
    const QChar tecla = Key;
    // The grid is read-only: every key is the search's.
    Key = QChar();
    if (tecla.isNull())
        return;
    if (tecla == QChar(13)) {
        DBGridBDblClick(DBGridB);
        return;
    }
    if (tecla == QChar(27)) {
        QueryBusca.Close();
        Close();
        return;
    }
    SetTextoBusca(kv::DigitaTextoBusca(TextoBusca(), tecla));
    // An empty list has no current cell: the search stays in its column.
    const bool vazia = !QueryBusca.Active() || QueryBusca.IsEmpty();
    TColumn *atual = DBGridB->Columns(vazia ? ColunaBusca : DBGridB->SelectedIndex());
    QueryBusca.DisableControls();
    try {
        if (atual && atual->Index() != ColunaBusca)
            DefineColunaBusca(atual);
        const QString campo = DBGridB->Columns(ColunaBusca)->FieldName();
        QueryBusca.Close();
        kv::LigaPadrao(QueryBusca, kv::PadraoBusca(TextoBusca(), ColunaTexto, campo));
        QueryBusca.Open();
    } catch (...) {
        QueryBusca.EnableControls();
        throw;
    }
    QueryBusca.EnableControls();
    focaColunaBusca();
}

void TFormPVBusca::DBGridBDblClick(TObject *)
{
    if (!QueryBusca.Active() || QueryBusca.IsEmpty() || !QueryPedido)
        return;
    QueryPedido->Close();
    QueryPedido->Params[0].SetAsInteger(QueryBusca.FieldByName(QStringLiteral("pvcod"))->AsInteger());
    QueryPedido->Params[1].SetAsInteger(QueryBusca.FieldByName(QStringLiteral("pvempparcod"))->AsInteger());
    QueryPedido->Open();
    SetModalResult(mrOk);
}

void TFormPVBusca::DBGridBTitleClick(TColumn *Column)
{
    if (!Column)
        return;
    kv::FormBusca::DBGridBTitleClick(Column);
    ColunaBusca = Column->Index();
}

void TFormPVBusca::DBGridBDrawColumnCell(TObject *, const QRect &Rect, int, TColumn *Column, TGridDrawState State)
{
    const TField *situacao = QueryBusca.FindField(QStringLiteral("pvsit"));
    const QString texto = situacao ? QueryBusca.ValueAt(DBGridB->DrawingRecNo(), situacao).toString() : QString();
    DesenhaCelula(DBGridB, kv::CorSituacaoBuscaPedido(texto), Rect, this, State, Column);
}

QString TFormPVBusca::MontaSQLBuscaFiltro(QWidget *controle, quint8 tipo) const
{
    const bool codigo = tipo == 1;
    if (controle == EditDev)
        return codigo ? QStringLiteral("Select pardes,parfan from par join cli on parcod = cliparcod and parcod = :0 "
                                       "Order By pardes")
                      : QStringLiteral(R"(Select cliparcod as Cód, pardes as Descrição ,parfan as Fantasia ,parcnpjcpf as CNPJCPF ,mundes as Municipio ,clibaient as Bairro ,cliruaent as Logradouro ,parfone as Fone1 ,parcel as Fone2
from par join cli on parcod = cliparcod
left join mun on muncod=parmuncod
where pardes like :0
Order By pardes)");
    if (controle == EditRca)
        return codigo ? QStringLiteral("Select pardes,parfan from par join rca on parcod = rcaparcod and parcod = :0 "
                                       "Order By pardes")
                      : QStringLiteral(R"(Select parcod,pardes as Descrição, parfan as Fantasia, parcnpjcpf as CNPJ
from par join rca on parcod = rcaparcod
where parsit = 'A' and pardes like :0
Order By pardes)");
    if (controle == EditCarCod)
        return codigo ? QStringLiteral("Select pardes,parfan from car left join par on parcod = carmotparcod "
                                       "where carcod = :0")
                      : QStringLiteral(R"(Select carcod,pardes as Descrição, parfan as Fantasia, parcnpjcpf as CNPJ
from car left join par on parcod = carmotparcod
where pardes like :0
Order By pardes)");
    if (controle == EditEmpCod)
        return codigo ? QStringLiteral("Select pardes,parfan from emp join par on parcod = empparcod and empparcod = :0")
                      : QStringLiteral(R"(Select empparcod,pardes as Descrição, parfan as Fantasia
from emp join par on parcod = empparcod
where pardes like :0
Order By pardes)");
    return QString();
}

void TFormPVBusca::ligaFiltroCodigo(TEdit *codigo, const QList<QWidget *> &descricoes, TBitBtn *botao)
{
    codigo->OnEnter = [this, codigo, descricoes](TObject *) {
        SaiCampoCodigo(codigo, descricoes);
        EntraCampo(codigo);
        m_codigoEntrada = TiraZerosEsquerda(codigo->Text());
    };
    codigo->OnChange = [codigo, descricoes](TObject *) { VerificaCodigoAlterado(codigo, descricoes); };
    codigo->OnKeyPress = [codigo, botao](TObject *, QChar &k) {
        EspacoBusca(codigo, k, nullptr, botao);
        if (!k.isNull())
            SoNumero(k);
    };
    codigo->OnExit = [this, codigo, descricoes, botao](TObject *) {
        SaiCampo(codigo);
        if (TiraZerosEsquerda(codigo->Text()) == m_codigoEntrada) {
            GuardaTextos(kv::Edits(descricoes), QStringLiteral("p"));
            return;
        }
        m_codigoEntrada = TiraZerosEsquerda(codigo->Text());
        ValidaCodigo(nullptr, codigo, descricoes, MontaSQLBuscaFiltro(codigo, 1), MontaSQLBuscaFiltro(codigo, 2),
                     botao, true, true);
        SelecionarPedidos();
    };
    botao->OnClick = [this, codigo, descricoes](TObject *) {
        if (Localiza(nullptr, {codigo}, descricoes, MontaSQLBuscaFiltro(codigo, 2), true, true, true))
            SelecionarPedidos();
    };
}
