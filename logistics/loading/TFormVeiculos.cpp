/*
 * Builds the vehicle maintenance screen on the shared CRUD form. It has a registration page with
 * data-bound inputs and code lookups, and a consultation page that filters vehicles by driver,
 * fleet category, plate state, plate and company. The data comes from the TDMVei module that
 * CriarModulo creates, and the two radio groups are bound to it there. SQLVeiculo supplies the
 * by-code or search statement for the driver, company and fuel lookups, and each record change
 * refills the read-only descriptions from one joined query. Saving checks the plate length and the
 * focused codes, then posts inside a transaction.
 */
#include "logistics/loading/TFormVeiculos.h"

#include "core/DialogosBusca.h"
#include "core/Mensagem.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "core/TCriadorLookup.h"
#include "core/TCriadorSQL.h"
#include "core/ValidacaoCodigo.h"
#include "logistics/loading/TDMVei.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TDBRadioGroup.h"
#include "registers/RotinasCadastros.h"

#include <QVariantList>

TFormVeiculos *FormVeiculos = nullptr;

namespace tformveiculos {

// Each pair has a by-code statement taking the code as :0 and a search statement taking a like
// pattern as :0. Drivers are the parties present in mot, and companies are the parties present in
// emp.
const QString kMotoristaPorCodigo =
    QStringLiteral("select pardes as motorista from par join mot on motparcod =:0 and motparcod = parcod");
const QString kMotoristaBusca = QStringLiteral(
    "select parcod, pardes as motorista from par join mot on pardes like :0 and motparcod = parcod  order by pardes");
const QString kEmpresaPorCodigo =
    QStringLiteral("select pardes as Descrição from emp join par on parcod = empparcod where parcod =:0 ");
const QString kEmpresaBusca = QStringLiteral(
    "select parcod, pardes as Descrição from emp join par on parcod = empparcod where pardes like :0 order by pardes");
const QString kCombustivelPorCodigo = QStringLiteral("select comdes as Descrição from combustivel where comcod =:0 ");
const QString kCombustivelBusca =
    QStringLiteral("select comcod, comdes as Descrição from combustivel where comdes like :0 order by comdes");

// Creates a consultation input 22 pixels high, read-only when asked.
TEdit *veiEdit(QWidget *pai, const char *nome, int x, int y, int largura, bool leitura = false)
{
    auto *e = new TEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    e->SetBounds(x, y, largura, 22);
    e->SetReadOnly(leitura);
    return e;
}

// Creates a 24 by 22 list button for the consultation page.
TBitBtn *veiBotao(QWidget *pai, const char *nome, int x, int y)
{
    auto *b = new TBitBtn(pai);
    b->SetName(QString::fromLatin1(nome));
    b->SetBounds(x, y, 24, 22);
    return b;
}

} // namespace tformveiculos

using namespace tformveiculos;

TFormVeiculos::TFormVeiculos(QWidget *parent) : kv::FormCadastroCRUD(parent)
{
    SetName(QStringLiteral("FormVeiculos"));
    SetCaption(QStringLiteral("Manutenção de Veículos"));
    resize(820, 520);
    PanelTitulo = CriaTitulo(QStringLiteral("MANUTENÇÃO DE VEÍCULOS [v23.12.15.01]"));
    PageControl1 = CriaPaginas("tsCadastro", QStringLiteral("Cadastro"), tsCadastro);
    tsConsulta = new TTabSheet(PageControl1, QStringLiteral("Consulta"));
    tsConsulta->SetName(QStringLiteral("tsConsulta"));

    // Creates a labelled input bound to the given field and gives it a component name.
    auto rotulado = [this](const char *nome, const char *campo, const char *rotulo, int x, int y, int largura) {
        TDBEdit *e = EditRotulado(QString::fromLatin1(campo), x, y, largura, QString::fromUtf8(rotulo));
        e->SetName(QString::fromLatin1(nome));
        return e;
    };
    DBEditDes = rotulado("DBEditDes", "veides", "Descrição", 10, 4, 300);
    DBEditPlaca = rotulado("DBEditPlaca", "veiplaca", "Placa", 320, 4, 100);
    DBEditUF = rotulado("DBEditUF", "veiufplaca", "UF", 430, 4, 40);
    bbUF = BotaoLista("bbUF", "Listagem de UF", 474, 22);
    EditUFDes = EditDescricao("EditUFDes", 502, 22, 200);
    DBEditMot = rotulado("DBEditMot", "veimotcod", "Motorista", 10, 50, 70);
    bbMot = BotaoLista("bbMot", "Listagem de Motoristas", 84, 68);
    EditMotDes = EditDescricao("EditMotDes", 112, 68, 260);
    DBEditCapacidade = rotulado("DBEditCapacidade", "vei_capacidade", "Capacidade", 380, 50, 100);
    DBEditVolume = rotulado("DBEditVolume", "vei_volume", "Volume", 490, 50, 100);
    DBEditRNTC = rotulado("DBEditRNTC", "vei_rntc", "RNTC", 600, 50, 180);
    DBEditCategFrota = rotulado("DBEditCategFrota", "veicategfrotacod", "Categ. Frota", 10, 96, 70);
    bbCategFrota = BotaoLista("bbCategFrota", "Listagem de Categorias de Frota", 84, 114);
    EditCategFrotaDes = EditDescricao("EditCategFrotaDes", 112, 114, 260);
    RGTipoFrota = new TDBRadioGroup(Painel, QStringLiteral("Tipo de Frota"));
    RGTipoFrota->SetName(QStringLiteral("RGTipoFrota"));
    RGTipoFrota->SetItems({QStringLiteral("Própria"), QStringLiteral("Terceirizado")});
    RGTipoFrota->SetValues({QStringLiteral("P"), QStringLiteral("T")});
    RGTipoFrota->SetColumns(2);
    RGTipoFrota->SetBounds(380, 96, 230, 42);
    RGAtivo = new TDBRadioGroup(Painel, QStringLiteral("Ativo"));
    RGAtivo->SetName(QStringLiteral("RGAtivo"));
    RGAtivo->SetItems({QStringLiteral("Ativo"), QStringLiteral("Inativo")});
    RGAtivo->SetValues({QStringLiteral("A"), QStringLiteral("I")});
    RGAtivo->SetColumns(2);
    RGAtivo->SetBounds(620, 96, 180, 42);
    DBEditEmpresa = rotulado("DBEditEmpresa", "veiempparcod", "Empresa", 10, 142, 70);
    bbEmpresa = BotaoLista("bbEmpresa", "Listagem de Empresas", 84, 160);
    EditEmpresaDes = EditDescricao("EditEmpresaDes", 112, 160, 260);
    DBEditCombustivel = rotulado("DBEditCombustivel", "veicombustivel", "Combustivel", 380, 142, 70);
    bbCombustivel = BotaoLista("bbCombustivel", "Listagem de Combustíveis", 454, 160);
    EditCombustivelDes = EditDescricao("EditCombustivelDes", 482, 160, 200);
    DBEditModelo = rotulado("DBEditModelo", "veimodelo", "Modelo", 10, 188, 250);
    DBEditRenavam = rotulado("DBEditRenavam", "veirenavam", "Renavam", 270, 188, 180);
    DBEditChassi = rotulado("DBEditChassi", "veichassi", "Chassi", 460, 188, 200);
    DBEditMaxEntregas = rotulado("DBEditMaxEntregas", "veimaxqtdeentrega", "Max Entregas", 10, 234, 100);
    DBEditMaxPalets = rotulado("DBEditMaxPalets", "veimaxqtdepalet", "Max Palets", 120, 234, 100);
    DBEditAditivo = rotulado("DBEditAditivo", "veiaditivo", "Aditivo", 230, 234, 250);
    // Capacity and volume accept digits only.
    for (TDBEdit *e : {DBEditCapacidade, DBEditVolume})
        (new TCompCtrl(e))->AceitarDigitos();
    // Description, plate and RNTC get a TCompCtrl with its default behaviour.
    for (TDBEdit *e : {DBEditDes, DBEditPlaca, DBEditRNTC})
        new TCompCtrl(e);

    // The UF lookup searches ufsigla, and SoDigitos is false so it accepts codes that are not
    // digits.
    auto *lookupUF = new TCriadorLookup(
        DBEditUF, {EditUFDes}, bbUF,
        TCriadorSQL(QStringLiteral("uf"), QStringLiteral("ufsigla"), QStringLiteral("ufdes as Descricao")).Provedor());
    lookupUF->SoDigitos = false;
    // A single provider serves the driver, fuel and company lookups; SQLVeiculo chooses the
    // statement by the sending input.
    const TProvedorSQL veiculo = [this](QObject *s, quint8 t, QString &sql) { SQLVeiculo(s, t, sql); };
    new TCriadorLookup(DBEditMot, {EditMotDes}, bbMot, veiculo);
    new TCriadorLookup(DBEditCategFrota, {EditCategFrotaDes}, bbCategFrota,
                       TCriadorSQL(QStringLiteral("categoriafrota"), QStringLiteral("categfrotacod"),
                                   QStringLiteral("categfrotades as Descricao"))
                           .Provedor());
    new TCriadorLookup(DBEditCombustivel, {EditCombustivelDes}, bbCombustivel, veiculo);
    new TCriadorLookup(DBEditEmpresa, {EditEmpresaDes}, bbEmpresa, veiculo);

    // The consultation.
    auto rotulo = [this](const char *texto, int x, int y) {
        auto *l = new TLabel(tsConsulta, QString::fromUtf8(texto));
        l->SetBounds(x, y, 120, 16);
    };
    rotulo("Motorista", 8, 4);
    EditFiltroMot = veiEdit(tsConsulta, "EditFiltroMot", 8, 20, 60);
    bbFiltroMot = veiBotao(tsConsulta, "bbFiltroMot", 72, 20);
    EditFiltroMotDes = veiEdit(tsConsulta, "EditFiltroMotDes", 100, 20, 200, true);
    rotulo("Categoria", 310, 4);
    EditFiltroCateg = veiEdit(tsConsulta, "EditFiltroCateg", 310, 20, 60);
    bbFiltroCateg = veiBotao(tsConsulta, "bbFiltroCateg", 374, 20);
    EditFiltroCategDes = veiEdit(tsConsulta, "EditFiltroCategDes", 402, 20, 200, true);
    rotulo("UF", 8, 48);
    EditFiltroUF = veiEdit(tsConsulta, "EditFiltroUF", 8, 64, 40);
    rotulo("Placa", 60, 48);
    EditFiltroPlaca = veiEdit(tsConsulta, "EditFiltroPlaca", 60, 64, 100);
    (new TCompCtrl(EditFiltroPlaca))->AceitarMaiusculasSemAcento();
    rotulo("Empresa", 170, 48);
    EditFiltroEmpresa = veiEdit(tsConsulta, "EditFiltroEmpresa", 170, 64, 60);
    bbFiltroEmpresa = veiBotao(tsConsulta, "bbFiltroEmpresa", 234, 64);
    EditFiltroEmpresaDes = veiEdit(tsConsulta, "EditFiltroEmpresaDes", 262, 64, 200, true);
    bbSelecionar = new TBitBtn(tsConsulta, QStringLiteral("Selecionar"));
    bbSelecionar->SetName(QStringLiteral("bbSelecionar"));
    bbSelecionar->SetBounds(480, 62, 100, 26);
    // The consultation lookups use fixed statements, since they are not tied to the vehicle
    // record.
    new TCriadorLookup(EditFiltroMot, {EditFiltroMotDes}, bbFiltroMot, ProvedorSQL(kMotoristaPorCodigo, kMotoristaBusca));
    new TCriadorLookup(EditFiltroCateg, {EditFiltroCategDes}, bbFiltroCateg,
                       TCriadorSQL(QStringLiteral("categoriafrota"), QStringLiteral("categfrotacod"),
                                   QStringLiteral("categfrotades as Descricao"))
                           .Provedor());
    new TCriadorLookup(EditFiltroEmpresa, {EditFiltroEmpresaDes}, bbFiltroEmpresa,
                       ProvedorSQL(kEmpresaPorCodigo, kEmpresaBusca));
    // The consultation query starts without SQL; bbSelecionar builds it and opens it.
    kv::PreparaConsultaLeitura(QConsulta, DsConsulta, "QConsulta", QString());
    DBGridConsulta = new TDBGrid(tsConsulta);
    DBGridConsulta->SetName(QStringLiteral("DBGridConsulta"));
    DBGridConsulta->setGeometry(8, 96, 790, 330);
    DBGridConsulta->SetReadOnly(true);
    DBGridConsulta->SetDataSource(&DsConsulta);
    // The grid columns match the select list that bbSelecionar builds.
    const std::pair<const char *, const char *> colunas[] = {
        {"veicod", "Código"},          {"veides", "Descrição"},    {"veiplaca", "Placa"},
        {"veiufplaca", "UF"},          {"parcod", "Cód. Motorista"}, {"pardes", "Motorista"},
        {"vei_capacidade", "Capacidade"}, {"vei_volume", "Volume"}, {"vei_rntc", "RNTC"},
        {"categfrotacod", "Cód. Categoria"}, {"categfrotades", "Categoria"}, {"veitipofrota", "Tipo de Frota"},
        {"veiempparcod", "Filial"},
    };
    for (const auto &[campo, titulo] : colunas)
        DBGridConsulta->AddColumn(QString::fromLatin1(campo))->Title()->SetCaption(QString::fromUtf8(titulo));

    FocoBusca = DBEditDes;
    Textos = {QStringLiteral("veides"), QStringLiteral("o Veículo"), QString(), QStringLiteral("Veículos"),
              QStringLiteral("select veicod,veides from vei order by veides")};
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    bbSelecionar->OnClick = [this](TObject *s) { bbSelecionarClick(s); };
    // State changes switch the list buttons on or off, and record changes refill the descriptions.
    EstadoCRUD1.aoMudarDeEstado = [this](TEstadoTela e) { EstadoCRUD1aoMudarDeEstado(e); };
    EstadoCRUD1.aoMudarDeRegistro = [this](TDataSet *d) { EstadoCRUD1aoMudarDeRegistro(d); };
}

TFormVeiculos::~TFormVeiculos()
{
    if (FormVeiculos == this)
        FormVeiculos = nullptr;
}

kv::ModuloCadastroSimples *TFormVeiculos::CriarModulo()
{
    // The module is owned by the form. The radio groups are bound to its DsVei here because the
    // module does not exist before this call.
    DMVei = new TDMVei(this);
    for (TDBRadioGroup *rg : {RGTipoFrota, RGAtivo})
        rg->SetDataSource(&DMVei->DsVei);
    RGTipoFrota->SetDataField(QStringLiteral("veitipofrota"));
    RGAtivo->SetDataField(QStringLiteral("veiativo"));
    return DMVei;
}

void TFormVeiculos::SQLVeiculo(QObject *Sender, quint8 Tipo, QString &SQL)
{
    // Tipo 1 selects the by-code statement and any other value selects the search statement. A
    // sender other than the three inputs leaves SQL unchanged.
    const bool porCodigo = Tipo == 1;
    if (Sender == DBEditMot)
        SQL = porCodigo ? kMotoristaPorCodigo : kMotoristaBusca;
    else if (Sender == DBEditEmpresa)
        SQL = porCodigo ? kEmpresaPorCodigo : kEmpresaBusca;
    else if (Sender == DBEditCombustivel)
        SQL = porCodigo ? kCombustivelPorCodigo : kCombustivelBusca;
}

void TFormVeiculos::tbGravarClick(TObject *)
{
    // A plate shorter than seven characters is refused; for example, "ABC123" is refused and
    // "ABC1D23" passes.
    if (DBEditPlaca->Text().size() < 7) {
        DBEditPlaca->SetFocus();
        Mensagem(QStringLiteral("Placa inválida "), 4);
        return;
    }
    const TProvedorSQL veiculo = [this](QObject *s, quint8 t, QString &sql) { SQLVeiculo(s, t, sql); };
    // The codes are checked again through the same provider; a false result stops the save.
    if (!kv::ConfereCodigoFocado(this, {{DBEditMot, veiculo}, {DBEditEmpresa, veiculo}, {DBEditCombustivel, veiculo}}))
        return;
    // The plate is checked by the post, under its lock, after whatever
    // another workstation committed meanwhile.
    GravaEmTransacao();
}

void TFormVeiculos::tbBuscarClick(TObject *)
{
    // Inactive vehicles are painted red.
    PesquisaFiltro(QStringLiteral("select veicod, veides, veiplaca, veiufplaca, vei_capacidade, cast(veiativo as "
                                  "varchar(1)) as Status from vei where veides like :0 order by veides"),
                   &DMVei->DsVei, QStringLiteral("Status"), {QStringLiteral("I")}, {clRed}, DBEditDes, true, false);
}

void TFormVeiculos::bbSelecionarClick(TObject *)
{
    // An Exception raised by an invalid code ends the block before the query is opened.
    kv::ComAviso([this] {
        QString sql = QStringLiteral(
            "select veicod, veides, veiplaca, vei_capacidade, vei_volume, veiufplaca, vei_rntc, veiempparcod, "
            "veitipofrota, parcod, pardes, categfrotacod, categfrotades from vei left join par on parcod = veimotcod "
            "left join categoriafrota on categfrotacod = veicategfrotacod where 1 = 1");
        QVariantList valores;
        // Every typed filter is a value of the statement, never part of it.
        auto codigo = [&](TEdit *edit, const char *rotulo, const char *coluna) {
            const QString texto = edit->Text().trimmed();
            if (texto.isEmpty())
                return;
            bool ok = false;
            const int valor = texto.toInt(&ok);
            if (!ok)
                throw Exception(QStringLiteral("Código inválido em ") + QString::fromUtf8(rotulo) + QStringLiteral(": ")
                                + texto.left(20));
            // Each placeholder is numbered by how many values are already collected, so numbers
            // and values stay in step. For example, with only the driver and the plate filled,
            // parcod gets :0 and veiplaca gets :1.
            sql += QStringLiteral(" and %1 = :%2").arg(QLatin1String(coluna)).arg(valores.size());
            valores << valor;
        };
        codigo(EditFiltroMot, "Motorista", "parcod");
        codigo(EditFiltroCateg, "Categoria", "categfrotacod");
        // The plate state must match exactly.
        if (const QString uf = EditFiltroUF->Text().trimmed(); !uf.isEmpty()) {
            sql += QStringLiteral(" and veiufplaca = :%1").arg(valores.size());
            valores << uf;
        }
        if (const QString placa = EditFiltroPlaca->Text().trimmed().toUpper(); !placa.isEmpty()) {
            sql += QStringLiteral(" and veiplaca like :%1").arg(valores.size());
            // The plate is uppercased, passed through EscapaLike and wrapped in %, so "ab1"
            // searches for "%AB1%" anywhere in the plate.
            valores << QStringLiteral("%") + EscapaLike(placa) + QStringLiteral("%");
        }
        codigo(EditFiltroEmpresa, "Empresa", "veiempparcod");
        sql += QStringLiteral(" order by veides");
        kv::AbreComValores(QConsulta, sql, valores);
    });
}

void TFormVeiculos::EstadoCRUD1aoMudarDeEstado(TEstadoTela Estado)
{
    // The list buttons are on in every state except consultation.
    const bool editando = Estado != tetConsulta;
    for (TBitBtn *b : {bbEmpresa, bbCombustivel, bbMot, bbUF, bbCategFrota})
        b->SetEnabled(editando);
}

void TFormVeiculos::EstadoCRUD1aoMudarDeRegistro(TDataSet *Sender)
{
    // An empty dataset gives a null code, and the statement then matches no vehicle.
    const QVariant codigo = Sender->IsEmpty() ? QVariant() : Sender->FieldByName(QStringLiteral("veicod"))->Value();
    // The five columns fill the five descriptions in order. The company name comes from a subquery
    // because par is already joined for the driver.
    PreencherPorSQL(QStringLiteral("select pardes, categfrotades, ufdes, comdes, (select pardes from par where parcod = "
                                   "veiempparcod) from vei left join par on parcod = veimotcod left join categoriafrota "
                                   "on categfrotacod = veicategfrotacod left join uf on ufsigla = veiufplaca left join "
                                   "combustivel on comcod = veicombustivel where veicod = :0"),
                    codigo, {EditMotDes, EditCategFrotaDes, EditUFDes, EditCombustivelDes, EditEmpresaDes});
}
