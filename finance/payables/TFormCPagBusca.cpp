/*
 * Lists payable instalments for the payables screen to pick from. The constructor lays out filter
 * lookups, text fields, a period and a status choice above a read-only grid on QueryLoc.
 * Selecionar, or leaving a changed filter code, builds the statement from Filtros() through
 * MontaBuscaContasPagar and opens it. Keys typed into the grid grow or shrink m_texto, which Abre
 * turns into the statement's first value, so each key narrows the list in the focused column; a
 * new selection or a column title clears it. Enter or a double click hands the row's title and
 * company to AoEscolher and closes the dialog with mrOk.
 */
#include "finance/payables/TFormCPagBusca.h"
#include "core/DataServidor.h"

#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/Sessao.h"
#include "core/TCriadorLookup.h"
#include "core/TCriadorSQL.h"
#include "finance/receivables/PainelBaixados.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

TFormCPagBusca *FormCPagBusca = nullptr;

TFormCPagBusca::TFormCPagBusca(QWidget *parent) : TFormBase(parent)
{
    using namespace kv;
    SetName(QStringLiteral("FormCPagBusca"));
    SetCaption(QStringLiteral("Busca - [v23.03.09.01]"));
    SetKeyPreview(true);
    resize(1000, 600);

    auto *filtro = new TGroupBox(this, QStringLiteral("Filtro"));
    filtro->SetName(QStringLiteral("GroupBoxFiltro"));
    filtro->SetAlign(alTop);
    filtro->SetHeight(190);
    // Builds a code edit with its description and lookup inside the filter box. The first
    // statement checks a typed code; the second, using a like on the typed text, feeds the search
    // list.
    auto lookup = [&](const char *nome, const char *rotulo, int x, int y, const QString &porCodigo,
                      const QString &busca) {
        return CodigoComLookup(filtro, nome, rotulo, x, y, ProvedorSQL(porCodigo, busca));
    };
    // The partner and company lookups fill the trade name too.
    auto lookupComFantasia = [&](const char *nome, const char *rotulo, int x, int y, const char *fantasia,
                                 TEdit *&campoFantasia, const QString &porCodigo, const QString &busca) {
        // The trade-name edit sits 322 pixels right of the code. The lookup fills description and
        // trade name, in that order, from the two columns of the by-code statement.
        CodigoBusca c = CodigoComBusca(filtro, nome, rotulo, x, y);
        campoFantasia = LeituraEm(filtro, fantasia, "", x + 322, y, 150);
        c.lookup = new TCriadorLookup(c.codigo, {c.descricao, campoFantasia}, c.botao, ProvedorSQL(porCodigo, busca));
        return c;
    };
    // Filter rows on the left stand 44 pixels apart (16, 60, 104, 148). The partner search shows
    // tax number, town, address and phone beside the names.
    const CodigoBusca dev = lookupComFantasia(
        "EditDev", "Parceiro", 8, 16, "EditDevFan", EditDevFan, QStringLiteral("select pardes, parfan from par where parcod=:0 "),
               QStringLiteral("select parcod as Código, pardes as Razão, parfan as Fantasia, parcnpjcpf as CNPJ, mundes "
                              "as Município, parbai as Bairro, parrua as Endereço, pardddfone as DDD, parfone as "
                              "Fone from par left join mun on parmuncod = muncod where pardes like :0 order by pardes"));
    EditDev = dev.codigo;
    EditDevDes = dev.descricao;
    // Only partners that have a user row are offered or accepted as users.
    const CodigoBusca usu = lookup(
        "EditUsu", "Usuário", 8, 60,
        QStringLiteral("select pardes from par join usu on parcod = usufunparcod where parcod=:0"),
        QStringLiteral("select parcod as Código, pardes as Descrição from par join usu on parcod = usufunparcod where "
                       "pardes like :0 order by pardes"));
    EditUsu = usu.codigo;
    EditUsuDes = usu.descricao;
    // Companies are partners with an emp row, returning name and trade name like the partner's
    // statement.
    const CodigoBusca emp = lookupComFantasia(
        "EditEmp", "Empresa", 8, 104, "EditEmpFan", EditEmpFan,
        QStringLiteral("select pardes, parfan from par join emp on parcod = empparcod where parcod=:0"),
        QStringLiteral("select parcod as Código, pardes as Razão, parfan as Fantasia from par join emp on parcod = "
                       "empparcod where pardes like :0 order by pardes"));
    EditEmp = emp.codigo;
    EditEmpDes = emp.descricao;
    // The search list shows each charge type's automatic-settlement and cash-posting flags as
    // readable text, with '-' when a flag is not set.
    const CodigoBusca cob = lookup(
        "EditCob", "Cobrança", 8, 148, QStringLiteral("select tcdes from tc where tccod=:0"),
        QStringLiteral("select tccod,tcdes,(case when tcbaidoc='S' then cast('BAIXA AUTOMATICA' as char(20)) else "
                       "cast('-' as char(20)) end) as tcbaidoc,(case when tclancx='S' then cast('LANC NO CAIXA' as "
                       "char(20)) else cast('-' as char(20)) end) as tclancx from tc where tcdes like :0 order by tcdes"));
    EditCob = cob.codigo;
    EditCobDes = cob.descricao;
    // The account filter shares the last row with the charge type, in the right-hand column at x
    // 580.
    const CodigoBusca conta = lookup(
        "EditContaC", "Conta Contábil", 580, 148,
        QStringLiteral("Select conta_id,conta_descricao from conta where conta_id = :0 Order By conta_descricao"),
        QStringLiteral("select conta_id as Código, conta_descricao as Descrição, conta_conta_contabil as CodContabil "
                       "from conta where conta_descricao like :0 order by conta_descricao"));
    EditContaC = conta.codigo;
    EditContaCDes = conta.descricao;
    // Free-text filters run along the top of the right-hand column and go to Filtros() as typed.
    EditNota = TextoFiltroEm(filtro, "EditNota", "Nota", 580, 16, 90);
    EditNumDoc = TextoFiltroEm(filtro, "EditNumDoc", "Num.Doc.", 676, 16, 90);
    EditNN = TextoFiltroEm(filtro, "EditNN", "N.Número", 772, 16, 110);
    EditVl = TextoFiltroEm(filtro, "EditVl", "Valor", 888, 16, 90);
    auto *periodo = new TGroupBox(filtro, QStringLiteral("Período"));
    periodo->SetName(QStringLiteral("GroupBoxPeriodo"));
    periodo->SetBounds(580, 60, 260, 80);
    cbTDT = new TComboBox(periodo);
    cbTDT->SetName(QStringLiteral("cbTDT"));
    // The combo's index, not its text, chooses which date the period filters: 0 launch, 1 due, 2
    // issue.
    cbTDT->SetItems({QStringLiteral("Lançamento"), QStringLiteral("Vencimento"), QStringLiteral("Emissão")});
    cbTDT->SetItemIndex(0);
    cbTDT->SetBounds(8, 18, 120, 22);
    CheckQData = CaixaEm(periodo, "CheckQData", "Qualquer Data", 136, 18, 110);
    DTPVenc1 = DataEm(periodo, "DTPVenc1", 8, 48);
    DTPVenc2 = DataEm(periodo, "DTPVenc2", 130, 48);
    // The period starts as the seven days up to the server's date; for example, server date the
    // 10th gives the 3rd to the 10th.
    DTPVenc1->SetDate(DataServidor().addDays(-7));
    DTPVenc2->SetDate(DataServidor());
    rgTipo = EscolhaEm(filtro, "rgTipo", "Tipo",
                       {QStringLiteral("Todos"), QStringLiteral("Aprovados"), QStringLiteral("Pendentes")}, 0, 850, 60,
                       130, 1);
    bbSelecionar = new TBitBtn(filtro, QStringLiteral("Selecionar"));
    bbSelecionar->SetName(QStringLiteral("bbSelecionar"));
    bbSelecionar->SetBounds(904, 162, 90, 26);
    bbSelecionar->OnClick = [this](TObject *s) { bbSelecionarClick(s); };
    // A changed filter code, once checked by its lookup, runs the search.
    for (const CodigoBusca *c : {&dev, &usu, &emp, &cob, &conta}) {
        TCriadorLookup *l = c->lookup;
        auto saida = c->codigo->OnExit;
        c->codigo->OnExit = [this, l, saida](TObject *s) {
            // The changed flag is read before the earlier OnExit runs, so it reflects the code as
            // the user left it. A field without a lookup never triggers a search.
            const bool alterado = l && l->CodigoAlterado();
            if (saida)
                saida(s);
            if (alterado)
                bbSelecionarClick(nullptr);
        };
    }

    // QueryLoc gets its statement only in Abre; until then the grid is empty and Escolhe does
    // nothing.
    QueryLoc.SetName(QStringLiteral("QueryLoc"));
    QueryLoc.SetDatabase(vuzov);
    DsLoc.SetDataSet(&QueryLoc);
    // The grid fills the space below the filter box. cprsta and cprempparcod are read from the
    // query without being shown as columns.
    DBGridB = GradeEm(this, "DBGridB", &DsLoc, 0, 0, 0, 0,
                      {{"cprcod", "Cod"},
                       {"cpr_notafiscal", "Nota Fiscal"},
                       {"cprdocnum", "Num.Doc"},
                       {"cprdocserie", "Serie"},
                       {"cprdlan", "Dt.Lançamento"},
                       {"cprpgdvenc", "Dt.Vencimento"},
                       {"valor_parcela", "Valor"},
                       {"cprparcod", "Cod"},
                       {"razao", "Razão"},
                       {"fantasia", "Fantasia"},
                       {"nossonumero", "NNúmero"},
                       {"cprobs", "Observação"}});
    DBGridB->SetAlign(alClient);
    DBGridB->SetReadOnly(true);
    // Every key is handed to TeclaBusca and then cleared, so the grid itself never acts on it.
    DBGridB->OnKeyPress = [this](TObject *, QChar &k) {
        TeclaBusca(k);
        k = QChar();
    };
    DBGridB->OnDblClick = [this](TObject *) { Escolhe(); };
    // A column's title makes it the searched column, the list in its order.
    DBGridB->OnTitleClick = [this](TColumn *c) {
        // The clicked column becomes the focused one, so later keys search it. The old text is
        // dropped because it belonged to the former column.
        for (int i = 0; i < DBGridB->ColumnCount(); ++i)
            if (DBGridB->Columns(i) == c)
                DBGridB->SetSelectedIndex(i);
        m_texto.clear();
        Abre(c->FieldName(), false);
        StatusBar1->Panels(0)->SetText(QStringLiteral("Busca por ") + c->Title()->Caption().toUpper() + u':');
        StatusBar1->Panels(1)->SetText(QString());
    };
    DBGridB->OnDrawColumnCell = [this](TObject *, const QRect &r, int, TColumn *c, TGridDrawState s) {
        // DrawingRecNo gives the row being painted, not the current one, so each row is coloured
        // by its own status.
        const QVariant sta = QueryLoc.ValueAt(DBGridB->DrawingRecNo(), QueryLoc.FindField(QStringLiteral("cprsta")));
        DesenhaCelula(DBGridB, LinhaPendente(sta.toString()) ? clRed : clWindowText, r, this, s, c);
    };
    // Created last; the handlers above only reach it when they run, after construction. Panel 0
    // names the searched column and panel 1 echoes the typed text.
    StatusBar1 = BarraEstadoEm(this, {260, 140});
}

kv::FiltrosBuscaPagar TFormCPagBusca::Filtros() const
{
    // Copies every filter control into a plain value for MontaBuscaContasPagar. Texts go
    // unchanged, and the dates go even when 'Qualquer Data' is checked.
    kv::FiltrosBuscaPagar f;
    f.parceiro = EditDev->Text();
    f.usuario = EditUsu->Text();
    f.empresa = EditEmp->Text();
    f.cobranca = EditCob->Text();
    f.conta = EditContaC->Text();
    f.nota = EditNota->Text();
    f.numDoc = EditNumDoc->Text();
    f.nossoNumero = EditNN->Text();
    f.valor = EditVl->Text();
    f.qualquerData = CheckQData->Checked();
    f.tipoData = cbTDT->ItemIndex();
    f.de = DTPVenc1->Date();
    f.ate = DTPVenc2->Date();
    f.tipo = rgTipo->ItemIndex();
    return f;
}

QString TFormCPagBusca::ColunaFocada() const
{
    // A SelectedIndex of -1 is taken as the first column; with no column at all, the search falls
    // back to cprcod.
    const TColumn *c = DBGridB->Columns(std::max(0, DBGridB->SelectedIndex()));
    return c ? c->FieldName() : QStringLiteral("cprcod");
}

void TFormCPagBusca::Abre(const QString &coluna, bool inicial)
{
    kv::ConsultaBuscaPagar q;
    try {
        q = kv::MontaBuscaContasPagar(Filtros(), coluna, inicial);
    } catch (const Exception &e) {
        Mensagem(e.Message(), 4);
        return;
    }
    // The statement's first value is the typed-text slot. With text present, it is replaced by the
    // pattern for this column; for example, '12,5' typed in a number column arrives here as
    // '12.5'.
    if (!m_texto.isEmpty())
        q.valores[0] = kv::PadraoBuscaPagar(m_texto, coluna);
    // Reopening the list keeps the user in the column being searched.
    const int selecionada = DBGridB->SelectedIndex();
    kv::AbreComValores(QueryLoc, q.sql, q.valores);
    DBGridB->SetSelectedIndex(selecionada);
}

void TFormCPagBusca::bbSelecionarClick(TObject *)
{
    // A fresh selection drops the typed text, opens in initial mode on the focused column, then
    // names that column in the status bar.
    m_texto.clear();
    Abre(ColunaFocada(), true);
    TColumn *c = DBGridB->Columns(std::max(0, DBGridB->SelectedIndex()));
    StatusBar1->Panels(0)->SetText(QStringLiteral("Busca por ") + (c ? c->Title()->Caption().toUpper() : QString())
                                   + u':');
    StatusBar1->Panels(1)->SetText(QString());
}

void TFormCPagBusca::TeclaBusca(QChar k)
{
    if (k == QChar(13)) {
        Escolhe();
        return;
    }
    if (k == QChar(27)) {
        Close();
        return;
    }
    const QString coluna = ColunaFocada();
    const bool numerica = kv::ColunaNumericaBuscaPagar(coluna);
    static const QString textoAceito = QStringLiteral(" \"&,-./\\_");
    // Backspace on empty text changes nothing but still reopens the list.
    if (k == QChar(8))
        m_texto.chop(1);
    else if (numerica && (k.isDigit() || k == u',' || k == u'.'))
        m_texto += k == u',' ? QChar(u'.') : k;
    else if (!numerica && (k.isLetterOrNumber() || textoAceito.contains(k))) {
        if (k == u' ' && m_texto.isEmpty())
            return;
        m_texto += k.toUpper();
    } else
        return;
    StatusBar1->Panels(1)->SetText(m_texto);
    Abre(coluna, false);
}

void TFormCPagBusca::Escolhe()
{
    // Nothing can be chosen while the list is closed or empty.
    if (!QueryLoc.Active() || QueryLoc.IsEmpty())
        return;
    const int codigo = QueryLoc.FieldByName(QStringLiteral("cprcod"))->AsInteger();
    const int empresa = QueryLoc.FieldByName(QStringLiteral("cprempparcod"))->AsInteger();
    // Without a callback, the dialog still closes with mrOk.
    if (AoEscolher)
        AoEscolher(codigo, empresa);
    SetModalResult(mrOk);
    Close();
}
