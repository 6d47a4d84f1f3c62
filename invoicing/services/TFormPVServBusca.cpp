/*
 * Runs the service invoice search. kv::SqlBuscaServicos turns the status boxes, the customer code
 * and the number into one statement for the current company. Selecionar reopens QueryLoc with it
 * when the form is shown, when a status box is clicked, when the number is left, and when the
 * customer changes or is chosen. In the grid, keys go to DigitaEBusca; Enter or a double click
 * reopens the caller's QServ on the chosen servcod and closes with mrOk, and Esc closes. Each row
 * is coloured by its protocol and status.
 */
#include "invoicing/services/TFormPVServBusca.h"

#include "core/EstadoInterface.h"
#include "core/CamposCodigo.h"
#include "core/DialogosBusca.h"
#include "core/FiltrosTecla.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/ValidacaoCodigo.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

namespace kv {

QString SqlBuscaServicos(const FiltroBuscaServico &f, int empresa)
{
    // '00' is always in the list, so the IN clause is never empty, even with no box ticked; for
    // example, Aberto and Faturado ticked give "'00','AA','FT'".
    QString status = QStringLiteral("'00'");
    if (f.aberto)
        status += QStringLiteral(",'AA'");
    if (f.faturado)
        status += QStringLiteral(",'FT'");
    if (f.entrada)
        status += QStringLiteral(",'SA'");
    // Each string is one line of the statement. The CASE shows AA, FT and SA as words and leaves
    // any other status, such as '00', as its code. The only LIKE is on servcod cast to text, and
    // its ":0" is bound in Selecionar.
    QStringList l{
        QStringLiteral("select servcod, servnfnum, servempparcod,"),
        QStringLiteral("(case when servsta='AA' then 'ABERTO' when servsta='FT' then 'FATURADO' when servsta='SA' then "
                       "'ENTRADA' else servsta end) as servsta,"),
        QStringLiteral("par2.pardes as Cliente, par2.parfan as Fantasia, servvltotal, servcadhorario,"),
        QStringLiteral("locdes as Localidade, mundes as Cidade, munufsigla as uf, tctdoc as Cob, plpgdes as PlPg,"),
        QStringLiteral("nfeserv_infprot_nprot,"),
        QStringLiteral("cast(opnftopnfcod||'-'||opnfcod||'-'||opnfesp as varchar) as opnf"),
        QStringLiteral("from serv"),
        QStringLiteral("join opnf on servopnfcod = opnfcod"),
        QStringLiteral("join par as par2 on servcliparcod = par2.parcod"),
        QStringLiteral("join cli on servcliparcod = cliparcod"),
        QStringLiteral("join mun on muncod = climuncodent"),
        QStringLiteral("join loc on cliloccod = loccod"),
        QStringLiteral("left join tc on servtccod = tccod"),
        QStringLiteral("left join plpg on servplpgcod = plpgcod"),
        QStringLiteral("left join nfeserv on nfeservservcod = servcod"),
        QStringLiteral("where cast(servcod as varchar(254)) like :0 and servempparcod = ") + QString::number(empresa),
        QStringLiteral("and servsta in (") + status + QStringLiteral(")"),
    };
    // Numbers only reach the statement, checked as numbers.
    if (!f.cliente.trimmed().isEmpty())
        l << QStringLiteral(" and servcliparcod = ") + QString::number(StrToInt(f.cliente.trimmed()));
    // The number filter follows the customer's rule: trimmed, converted by StrToInt, and added
    // only when not empty.
    if (!f.nota.trimmed().isEmpty())
        l << QStringLiteral(" and servnfnum = ") + QString::number(StrToInt(f.nota.trimmed()));
    l << QStringLiteral("order by servcod desc");
    // The pieces are joined with newlines, so no fragment needs a trailing space to stay apart
    // from the next one.
    return l.join(u'\n');
}

} // namespace kv

// This flag is shared by every instance. It starts false, is handed to FormBusca, and is updated
// by SegueTipoColuna after each open in Selecionar.
bool TFormPVServBusca::ColunaTexto = false;

namespace {

// Type 1 looks a customer up by exact code and returns the name and the fantasy name for the two
// description edits. Any other value gives the LIKE search on pardes, which lists code, name,
// fantasy name and CNPJ. Both join cli, so only partners that are customers appear.
QString SqlCliente(quint8 tipo)
{
    return tipo == 1 ? QStringLiteral("Select pardes,parfan                 from par                                  "
                                      "join cli on parcod = cliparcod                   and parcod = :0     Order By "
                                      "pardes                      ")
                     : QStringLiteral("Select parcod,pardes as Descrição,          parfan as Fantasia,                  "
                                      "parcnpjcpf as CNPJ            from par                                  join cli "
                                      "on parcod = cliparcod  where pardes like :0                 Order By pardes     "
                                      "                 ");
}

} // namespace

// Builds the filter box at the top and wires the customer and number fields before DoCreate. The
// status box clicks and the form's key handlers are set after DoCreate.
TFormPVServBusca::TFormPVServBusca(QWidget *parent) : kv::FormBusca(300, ColunaTexto, parent)
{
    SetName(QStringLiteral("FormPVServBusca"));
    SetCaption(QStringLiteral("Busca - v24.11.14.01"));
    SetKeyPreview(true);
    resize(1000, 560);

    GroupBoxFiltro = new TGroupBox(this, QStringLiteral("Filtro"));
    GroupBoxFiltro->SetName(QStringLiteral("GroupBoxFiltro"));
    GroupBoxFiltro->SetAlign(alTop);
    GroupBoxFiltro->SetHeight(70);
    QWidget *g = GroupBoxFiltro;
    // CodigoComBusca returns the code edit, its search button and its description edit together.
    // The fantasy name edit beside them is read-only and out of the tab order, because validation
    // fills it.
    const kv::CodigoBusca cliente = kv::CodigoComBusca(g, "EditDev", "Cliente", 8, 16);
    EditDev = cliente.codigo;
    bbDev = cliente.botao;
    bbDev->SetName(QStringLiteral("bbDev"));
    EditDevDes = cliente.descricao;
    EditDevDes->SetName(QStringLiteral("EditDevDes"));
    EditDevFan = new TEdit(g);
    EditDevFan->SetName(QStringLiteral("EditDevFan"));
    EditDevFan->SetBounds(328, 32, 150, 22);
    EditDevFan->SetReadOnly(true);
    EditDevFan->SetTabStop(false);
    (new TLabel(g, QStringLiteral("Nota")))->SetBounds(490, 16, 60, 15);
    EditNota = new TEdit(g);
    EditNota->SetName(QStringLiteral("EditNota"));
    EditNota->SetBounds(490, 32, 90, 22);
    // Every status box sits on the same row. Only "Aberto" starts ticked, which matches the
    // defaults of FiltroBuscaServico.
    const auto caixa = [g](const char *nome, const char *titulo, int x, bool marcada) {
        auto *c = new TCheckBox(g, QString::fromUtf8(titulo));
        c->SetName(QString::fromLatin1(nome));
        c->SetBounds(x, 34, 90, 20);
        c->SetChecked(marcada);
        return c;
    };
    cbAP = caixa("cbAP", "Aberto", 600, true);
    cbFT = caixa("cbFT", "Faturado", 700, false);
    cbSA = caixa("cbSA", "Entrada", 800, false);

    QueryLoc.SetName(QStringLiteral("QueryLoc"));
    QueryLoc.SetDatabase(vuzov);
    DsLoc.SetDataSet(&QueryLoc);
    DBGridB->SetDataSource(&DsLoc);
    const char *const colunas[][2] = {
        {"servcod", "Código"},     {"servnfnum", "Número"},     {"servcadhorario", "Dt.Lan"}, {"cliente", "Cliente"},
        {"servvltotal", "Total"},  {"cob", "Cob"},              {"plpg", "Pl.Pg"},            {"opnf", "Oper"},
        {"servsta", "Posição"},    {"fantasia", "Fantasia"},    {"localidade", "Localidade"}, {"cidade", "Cidade"},
        {"uf", "UF"}};
    for (const auto &c : colunas)
        DBGridB->AddColumn(QString::fromLatin1(c[0]))->Title()->SetCaption(QString::fromUtf8(c[1]));
    // The total is formatted again on every open, for example 1234.5 shows as 1,234.50.
    QueryLoc.AfterOpen = [](TDataSet *ds) {
        if (TField *f = ds->FindField(QStringLiteral("servvltotal")))
            f->SetDisplayFormat(QStringLiteral("#,##0.00"));
    };

    const QList<QWidget *> descricoes{EditDevDes, EditDevFan};
    // The code is stored without leading zeros, so on exit "0012" and "12" count as the same code
    // and no new validation runs.
    EditDev->OnEnter = [this, descricoes](TObject *) {
        SaiCampoCodigo(EditDev, descricoes);
        EntraCampo(EditDev);
        m_codigoEntrada = TiraZerosEsquerda(EditDev->Text());
    };
    EditDev->OnChange = [this, descricoes](TObject *) { VerificaCodigoAlterado(EditDev, descricoes); };
    // SoNumero filters only a key that EspacoBusca has left non-null.
    EditDev->OnKeyPress = [this](TObject *, QChar &k) {
        EspacoBusca(EditDev, k, nullptr, bbDev);
        if (!k.isNull())
            SoNumero(k);
    };
    // When the code is unchanged, the saved description texts are restored and nothing is
    // searched. Otherwise the code is validated with the exact statement and the name search, and
    // the search runs again.
    EditDev->OnExit = [this, descricoes](TObject *) {
        SaiCampo(EditDev);
        if (TiraZerosEsquerda(EditDev->Text()) == m_codigoEntrada) {
            GuardaTextos(kv::Edits(descricoes), QStringLiteral("p"));
            return;
        }
        m_codigoEntrada = TiraZerosEsquerda(EditDev->Text());
        ValidaCodigo(nullptr, EditDev, descricoes, SqlCliente(1), SqlCliente(2), bbDev, true, true);
        Selecionar();
    };
    // Only a choice confirmed in Localiza runs the search again.
    bbDev->OnClick = [this, descricoes](TObject *) {
        if (Localiza(nullptr, {EditDev}, descricoes, SqlCliente(2), true, true, true))
            Selecionar();
    };
    EditNota->OnEnter = [this](TObject *) { EntraCampo(EditNota); };
    EditNota->OnKeyPress = [](TObject *, QChar &k) { SoNumero(k); };
    // Leaving the number runs the search even when the number is unchanged.
    EditNota->OnExit = [this](TObject *s) {
        SaiCampo(s);
        Selecionar();
    };

    DoCreate();

    for (TCheckBox *c : {cbAP, cbFT, cbSA})
        c->OnClick = [this](TObject *) { Selecionar(); };
    OnKeyPress = [](TObject *s, QChar &k) { TeclaPressionada(s, k); };
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) { TeclaForm(nullptr, k, nullptr, this); };
}

TFormPVServBusca::~TFormPVServBusca() = default;

// Customer and number are copied as typed; SqlBuscaServicos trims them.
kv::FiltroBuscaServico TFormPVServBusca::Filtro() const
{
    kv::FiltroBuscaServico f;
    f.aberto = cbAP->Checked();
    f.faturado = cbFT->Checked();
    f.entrada = cbSA->Checked();
    f.cliente = EditDev->Text();
    f.nota = EditNota->Text();
    return f;
}

void TFormPVServBusca::Selecionar()
{
    QueryLoc.Close();
    // The query is closed before its text is replaced.
    QueryLoc.SQL.SetText(kv::SqlBuscaServicos(Filtro(), CodigoEmpresa));
    // A new statement: the next typed key rewrites it for its column.
    kv::UltimaColunaBusca = 0;
    // "%" is bound to the LIKE on the code, so the first open lists every code that the filters
    // allow.
    kv::LigaPadrao(QueryLoc, QStringLiteral("%"));
    AbreTabela(&QueryLoc);
    // After the open, the status bar names the selected grid column and ColunaTexto follows what
    // MostraColunaBusca reports for it.
    kv::SegueTipoColuna(ColunaTexto, kv::MostraColunaBusca(StatusBar1, DBGridB->Columns(DBGridB->SelectedIndex())));
}

void TFormPVServBusca::FormShow(TObject *)
{
    PiscaJanela();
    Selecionar();
}

void TFormPVServBusca::DBGridBKeyPress(TObject *, QChar &Key)
{
    // The statement already lists the newest first: the program-wide
    // descending flag must not give its key a second direction.
    const bool decrescente = OrdemDecrescente;
    OrdemDecrescente = false;
    QChar tecla;
    // If the search throws, the program-wide flag is restored before the exception is rethrown.
    try {
        tecla = DigitaEBusca(Key, kv::ReconstrucaoBusca::DigitacaoL2L4);
    } catch (...) {
        OrdemDecrescente = decrescente;
        throw;
    }
    OrdemDecrescente = decrescente;
    // DigitaEBusca hands back the key it did not use: Enter acts as a double click, and Esc closes
    // the query and the form.
    if (tecla == QChar(13)) {
        DBGridBDblClick(DBGridB);
    } else if (tecla == QChar(27)) {
        QueryLoc.Close();
        Close();
    }
}

void TFormPVServBusca::DBGridBDblClick(TObject *)
{
    // With no open query or no row there is nothing to choose, so the form stays open.
    if (!QueryLoc.Active() || QueryLoc.IsEmpty())
        return;
    // Without a QServ the form still closes with mrOk. With one, its first parameter gets the
    // chosen servcod before it opens.
    if (QServ) {
        QServ->Close();
        QServ->Params[0].SetAsInteger(QueryLoc.FieldByName(QStringLiteral("servcod"))->AsInteger());
        QServ->Open();
    }
    SetModalResult(mrOk);
    Close();
}

void TFormPVServBusca::DBGridBDrawColumnCell(TObject *, const QRect &Rect, int, TColumn *Column, TGridDrawState State)
{
    // The values come from the row being drawn, not from the current record.
    const int linha = DBGridB->DrawingRecNo();
    const TField *protocolo = QueryLoc.FindField(QStringLiteral("nfeserv_infprot_nprot"));
    const TField *situacao = QueryLoc.FindField(QStringLiteral("servsta"));
    const QString nprot = protocolo ? QueryLoc.ValueAt(linha, protocolo).toString() : QString();
    const QString texto = situacao ? QueryLoc.ValueAt(linha, situacao).toString() : QString();
    // A row with a protocol is green. Without one, FATURADO is gray, ABERTO is black, and ENTRADA
    // or a raw code such as '00' stays green.
    TColor cor = clGreen;
    if (nprot.isEmpty()) {
        if (texto == QLatin1String("FATURADO"))
            cor = clGray;
        else if (texto == QLatin1String("ABERTO"))
            cor = clBlack;
    }
    DesenhaCelula(DBGridB, cor, Rect, this, State, Column);
}
