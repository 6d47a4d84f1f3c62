/*
 * Builds the receivables search window and runs a two-stage narrowing. The filter box feeds
 * filtro(), which Selecionar turns into query text through kv::SqlBuscaReceber. Each key typed in
 * the grid then goes to Digita, which may move the query to the current column with AlteraSQL and
 * rebinds the first parameter before abre reopens the list. m_parametros holds the bound values by
 * position; Digita treats it being empty as nothing listed yet. m_reabrindo is raised around every
 * reopening and every column change made in code, so the grid's column-enter handler leaves
 * m_coluna and the typed text alone. Escolher passes the current row to AoEscolher and closes with
 * modal result 1.
 */
#include "finance/receivables/TFormCRecebBusca.h"
#include "core/DataServidor.h"

#include "core/FormBusca.h"
#include "core/Mensagem.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/TCompCtrl.h"
#include "core/TCriadorLookup.h"
#include "core/TCriadorSQL.h"
#include "finance/receivables/PainelBaixados.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

#include <QDate>
#include <QRegularExpression>
#include <QScopedValueRollback>

// Shared by every instance: AlteraSQL writes it, and the next Selecionar in any window reapplies
// that column when it is still in range of the grid.
int TFormCRecebBusca::ColunaBusca = 0;
// Set by kv::SegueTipoColuna from the column's field type; Digita reads it to choose which keys
// kv::FiltraTeclaBusca lets through and how kv::PadraoBusca builds the pattern.
bool TFormCRecebBusca::BuscaTexto = false;

namespace {

} // namespace

TFormCRecebBusca::TFormCRecebBusca(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormCRecebBusca"));
    SetCaption(QStringLiteral("Busca - [v22.06.02.01]"));
    resize(1000, 600);
    // The filter box takes the top 150 pixels and the grid fills the rest.
    auto *filtro = new TGroupBox(this, QStringLiteral("Filtro"));
    filtro->SetAlign(alTop);
    filtro->SetHeight(150);
    // Creates a code edit with its description edit and search lookup, and returns the lookup. The
    // first SQL resolves a typed code; the second lists matches by name.
    const auto lookup = [filtro](const char *nome, const char *rotulo, int x, int y, const QString &porCodigo,
                                 const QString &busca, TEdit *&codigo, TEdit *&descricao) {
        const kv::CodigoBusca c = kv::CodigoComLookup(filtro, nome, rotulo, x, y, ProvedorSQL(porCodigo, busca));
        codigo = c.codigo;
        descricao = c.descricao;
        return c.lookup;
    };
    // Read-only edit for the trade name, shown to the right of a lookup and offset 16 pixels down
    // from the given y.
    const auto fantasia = [filtro](int x, int y) {
        auto *e = new TEdit(filtro);
        e->SetReadOnly(true);
        e->SetBounds(x, y + 16, 140, 22);
        return e;
    };
    lookup("EditDev", "Parceiro", 8, 8, QStringLiteral("select pardes, parfan from par where parcod=:0 "),
           QStringLiteral("select parcod as Cód,pardes as Descrição,parfan as Fantasia,parcnpjcpf as CNPJCPF,mundes as "
                          "Municipio,parbairro as Bairro,parlogradouro as Logradouro,parfone as Fone1,parcel as Fone2 "
                          "from par left join mun on parmuncod = muncod where pardes like :0 order by pardes"),
           EditDev, EditDevDes);
    EditDevFan = fantasia(380, 8);
    lookup("EditEmp", "Empresa", 8, 48,
           QStringLiteral("select pardes, parfan from par join emp on parcod = empparcod and parcod = :0"),
           QStringLiteral("select parcod,pardes as Descrição,parfan as Fantasia,parcnpjcpf as CNPJ from par join emp "
                          "on parcod = empparcod where pardes like :0 order by pardes"),
           EditEmp, EditEmpDes);
    EditEmpFan = fantasia(380, 48);
    lookup("EditUsu", "Usuário", 8, 88,
           QStringLiteral("select pardes, parfan from par join usu on parcod = usufunparcod and parcod = :0"),
           QStringLiteral("select parcod,pardes as Descrição,parfan as Fantasia,parcnpjcpf as CNPJ from par join usu "
                          "on parcod = usufunparcod where pardes like :0 order by pardes"),
           EditUsu, EditUsuDes);
    LookupCob = lookup("EditCob", "Cobrança", 540, 8, QStringLiteral("select tcdes from tc where tccod=:0"),
                       QStringLiteral("select tccod,tcdes,case when tcbaidoc='S' then 'BAIXA AUTOMATICA' else '-' end "
                                      "as baixa,case when tclancx='S' then 'LANC NO CAIXA' else '-' end as caixa from "
                                      "tc where tcdes like :0 order by tcdes"),
                       EditCob, EditCobDes);
    // filtro() handles a code edit holding VÁRIOS by reading every number in the description
    // instead.
    if (LookupCob)
        LookupCob->MultiSelecao = true;
    EditNota = kv::TextoFiltroEm(filtro, "EditNota", "Nota", 540, 48, 90);
    EditNumDoc = kv::TextoFiltroEm(filtro, "EditNumDoc", "Num.Doc.", 636, 48, 90);
    EditNN = kv::TextoFiltroEm(filtro, "EditNN", "N.Número", 732, 48, 120);
    EditVl = kv::TextoFiltroEm(filtro, "EditVl", "Valor", 858, 48, 90);
    (new TCompCtrl(EditNota))->AceitarDigitos();
    (new TCompCtrl(EditVl))->AceitarNumeros();
    kv::RotuloEm(filtro, "Período", 540, 88);
    ComboData = new TComboBox(filtro);
    ComboData->SetName(QStringLiteral("ComboData"));
    ComboData->SetItems({QStringLiteral("Lançamento"), QStringLiteral("Vencimento")});
    ComboData->SetItemIndex(0);
    ComboData->SetBounds(540, 104, 100, 22);
    DTP1 = kv::DataEm(filtro, "DTP1", 646, 104);
    DTP2 = kv::DataEm(filtro, "DTP2", 766, 104);
    // Defaults to the last seven days by server date; if the server says the 15th, the period runs
    // from the 8th to the 15th.
    const QDate hoje = DataServidor();
    DTP2->SetDate(hoje);
    DTP1->SetDate(hoje.addDays(-7));
    CheckQData = kv::CaixaEm(filtro, "CheckQData", "Qualquer Data", 886, 106, 110);
    CheckQData->SetChecked(false);
    auto *selecionar = new TButton(filtro);
    selecionar->SetName(QStringLiteral("btSelecionar"));
    selecionar->SetCaption(QStringLiteral("Selecionar"));
    selecionar->SetBounds(380, 100, 100, 26);
    selecionar->OnClick = [this](TObject *) { Selecionar(); };
    // Leaving any of the four code edits first runs the handler the edit already had, then
    // reselects, so the list follows a changed code.
    for (TEdit *e : {EditDev, EditEmp, EditUsu, EditCob})
        e->OnExit = [this, antes = e->OnExit](TObject *s) {
            if (antes)
                antes(s);
            Selecionar();
        };

    QueryLoc.SetName(QStringLiteral("QueryLoc"));
    QueryLoc.SetDatabase(vuzov);
    DsLoc.SetDataSet(&QueryLoc);
    DBGrid1 = kv::GradeEm(this, "DBGrid1", &DsLoc, 0, 0, 0, 0,
                          {{"cprcod", "Cod"},
                           {"cpr_notafiscal", "Nota Fiscal"},
                           {"cprdocnum", "Num.Doc"},
                           {"cprdocserie", "Serie"},
                           {"cprdlan", "Dt.Lançamento"},
                           {"cprpgdvenc", "Dt.Vencimento"},
                           {"tcdes", "Cobrança"},
                           {"valor_parcela", "Valor"},
                           {"cprparcod", "Cod"},
                           {"razao", "Razão"},
                           {"fantasia", "Fantasia"},
                           {"nossonumero", "NNúmero"},
                           {"cprobs", "Observação"}});
    DBGrid1->SetAlign(alClient);
    DBGrid1->SetReadOnly(true);
    DBGrid1->OnColEnter = [this](TObject *) {
        // Reopening the list moves the grid, not the user.
        if (m_reabrindo)
            return;
        // A move made by the user starts a new typed search in the new column and shows it in the
        // status bar.
        m_coluna = DBGrid1->SelectedIndex();
        m_digitado.clear();
        mostraColuna();
    };
    // Every key is consumed here by clearing it, so the read-only grid never acts on it; Digita
    // does all the handling.
    DBGrid1->OnKeyPress = [this](TObject *, QChar &tecla) {
        Digita(tecla);
        tecla = QChar();
    };
    DBGrid1->OnDblClick = [this](TObject *) { Escolher(); };
    // Clicking a title only moves to that column. The search column changes only when the user
    // then types.
    DBGrid1->OnTitleClick = [this](TColumn *coluna) {
        for (int i = 0; i < DBGrid1->ColumnCount(); ++i)
            if (DBGrid1->Columns(i) == coluna)
                DBGrid1->SetSelectedIndex(i);
        DBGrid1->SetFocus();
    };
    StatusBar1->Panels(0)->SetWidth(220);
    // The text typed so far, in the second panel.
}

TFormCRecebBusca::~TFormCRecebBusca() = default;

kv::FiltroBuscaReceber TFormCRecebBusca::filtro() const
{
    kv::FiltroBuscaReceber f;
    f.QualquerData = CheckQData->Checked();
    // Any index but 1, including -1 with nothing chosen, filters by launch date.
    f.PorLancamento = ComboData->ItemIndex() != 1;
    f.De = DTP1->Date();
    f.Ate = DTP2->Date();
    f.Nota = EditNota->Text();
    f.NumDoc = EditNumDoc->Text();
    f.NossoNumero = EditNN->Text();
    f.Valor = kv::NumeroDoCampo(EditVl->Text(), QStringLiteral("Valor"));
    // value_or(0) turns a missing code into 0.
    const auto codigo = [](const TEdit *e, const char *campo) {
        return kv::InteiroDoCampo(e->Text(), QString::fromUtf8(campo)).value_or(0);
    };
    f.Empresa = codigo(EditEmp, "Empresa");
    f.Parceiro = codigo(EditDev, "Parceiro");
    f.Usuario = codigo(EditUsu, "Usuário");
    // With 3 and 12 in the description text, Cobrancas gets 3 and 12; any other digits found there
    // are taken too. Otherwise a single code counts only when it is not 0.
    if (EditCob->Text().trimmed() == QStringLiteral("VÁRIOS")) {
        // The several codes chosen, listed in the name field.
        const QRegularExpression numero(QStringLiteral("\\d+"));
        for (auto m = numero.globalMatch(EditCobDes->Text()); m.hasNext();)
            f.Cobrancas << m.next().captured().toInt();
    } else if (const int c = codigo(EditCob, "Cobrança")) {
        f.Cobrancas << c;
    }
    return f;
}

void TFormCRecebBusca::Selecionar()
{
    try {
        QueryLoc.Close();
        // The query text is rebuilt from the controls, so an earlier column rewrite is dropped and
        // then redone below.
        QueryLoc.SQL.SetText(kv::SqlBuscaReceber(filtro(), m_parametros));
        // Reapplies the remembered search column when it fits this grid, keeping the order of the
        // last search.
        if (ColunaBusca >= 0 && ColunaBusca < DBGrid1->ColumnCount())
            QueryLoc.SQL.SetText(kv::AlteraSQL(QueryLoc.SQL.Text(), DBGrid1->Columns(ColunaBusca)->FieldName()));
        // The first bound value goes back to "%" and the typed text is cleared, so a new selection
        // never keeps an earlier narrowing.
        m_parametros[0] = QStringLiteral("%");
        m_digitado.clear();
        abre();
        m_coluna = ColunaBusca < DBGrid1->ColumnCount() ? ColunaBusca : 0;
        {
            // Under the guard, the column change neither clears m_digitado nor recomputes
            // m_coluna.
            const QScopedValueRollback<bool> guarda(m_reabrindo, true);
            DBGrid1->SetSelectedIndex(m_coluna);
        }
        mostraColuna();
    } catch (const Exception &e) {
        Mensagem(e.Message(), 4);
    }
}

void TFormCRecebBusca::abre()
{
    // The guard is held for the whole reopening, since closing and opening the query move the grid
    // and fire its column events.
    const QScopedValueRollback<bool> guarda(m_reabrindo, true);
    QueryLoc.Close();
    // Binds by position: m_parametros[i] fills parameter i.
    for (int i = 0; i < m_parametros.size(); ++i)
        QueryLoc.Params[i].SetValue(m_parametros[i]);
    QueryLoc.Open();
}

void TFormCRecebBusca::AlteraSQL(int coluna)
{
    // Refuses indexes out of range and columns that have no field name.
    if (coluna < 0 || coluna >= DBGrid1->ColumnCount() || DBGrid1->Columns(coluna)->FieldName().isEmpty())
        return;
    const QString campo = DBGrid1->Columns(coluna)->FieldName();
    const QScopedValueRollback<bool> guarda(m_reabrindo, true);
    QueryLoc.Close();
    QueryLoc.SQL.SetText(kv::AlteraSQL(QueryLoc.SQL.Text(), campo));
    // BuscaTexto follows the new field's type before ColunaBusca is stored.
    kv::SegueTipoColuna(BuscaTexto, kv::TipoColuna(QueryLoc.FindField(campo)));
    ColunaBusca = coluna;
}

void TFormCRecebBusca::mostraColuna()
{
    kv::SegueTipoColuna(BuscaTexto, kv::MostraColunaBusca(StatusBar1, DBGrid1->Columns(m_coluna)));
    StatusBar1->Panels(1)->SetText(m_digitado);
}

void TFormCRecebBusca::Digita(QChar tecla)
{
    // The column the user is in, also while the list is empty.
    const int coluna = m_coluna;
    // Nothing is listed before the first selection.
    if (m_parametros.isEmpty() || coluna < 0 || coluna >= DBGrid1->ColumnCount())
        return;
    const QString campo = DBGrid1->Columns(coluna)->FieldName();
    // The column's field type decides, before the key is filtered, which kind of search applies.
    kv::SegueTipoColuna(BuscaTexto, kv::TipoColuna(QueryLoc.FindField(campo)));
    kv::FiltraTeclaBusca(tecla, BuscaTexto, false);
    // A key not accepted for this kind comes back null and is ignored.
    if (tecla.isNull())
        return;
    if (tecla == u'\r') {
        Escolher();
        return;
    }
    // Escape (27) closes the query and the window without choosing a row.
    if (tecla == QChar(27)) {
        QueryLoc.Close();
        Close();
        return;
    }
    m_digitado = kv::DigitaTextoBusca(m_digitado, tecla);
    // The kind is taken before AlteraSQL, which recomputes it from the same field.
    const bool texto = BuscaTexto;
    // Typing in a different column moves the search there, which also changes ColunaBusca for
    // later windows.
    if (coluna != ColunaBusca)
        AlteraSQL(coluna);
    m_parametros[0] = kv::PadraoBusca(m_digitado, texto, campo);
    // An opening error is shown, but the column and the typed text are still restored below.
    try {
        abre();
    } catch (const Exception &e) {
        Mensagem(e.Message(), 4);
    }
    {
        const QScopedValueRollback<bool> guarda(m_reabrindo, true);
        // Reopening moved the grid, so the user's column is selected again under the guard.
        DBGrid1->SetSelectedIndex(coluna);
    }
    StatusBar1->Panels(1)->SetText(m_digitado);
}

void TFormCRecebBusca::Escolher()
{
    // With no open query or no rows, nothing is chosen and the window stays open.
    if (!QueryLoc.Active() || QueryLoc.IsEmpty())
        return;
    // Passes cprcod and cprempparcod of the current row. The window closes with result 1 even when
    // no callback is set.
    if (AoEscolher)
        AoEscolher(QueryLoc.FieldByName(QStringLiteral("cprcod"))->AsInteger(),
                   QueryLoc.FieldByName(QStringLiteral("cprempparcod"))->AsInteger());
    SetModalResult(1);
    Close();
}
