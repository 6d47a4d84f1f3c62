/*
 * Edits which invoice operations a transfer between two companies of the group uses. The upper
 * grid lists the active companies as origins. The lower grid lists, for the current origin, every
 * other company as destination with a main and two alternative operations. Editor links QEmp as
 * master to QTribTransf as rules, and tbBuscarClick runs its search. A posted row is written at
 * once by a delete and an upsert keyed by origin and destination. The operation columns get
 * lookups whose statements SqlOperacao builds for the current origin, and Repete copies one
 * column's operation to the other destinations.
 */
#include "fiscal/taxrules/TFormTribEmpTransf.h"

#include "core/EstadoBotoes.h"
#include "core/Mensagem.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookupGrid.h"
#include "fiscal/taxrules/RegrasPorEstado.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

#include <QFontMetrics>

#include <optional>

TFormTribEmpTransf *FormTribEmpTransf = nullptr;

namespace {

const QString kAcaoTransferencia = QStringLiteral("INSERINDO TRIBUTAÇÃO DE TRANSFERENCIA ENTRE FILIAIS");

// The dest subquery lists every company, and the join drops the origin itself. tipo is FILIAL when
// the destination's head office is the origin or both share a head office, MATRIZ when the
// destination is the origin's head office, and blank otherwise. Sorting tipo descending lists
// MATRIZ, then FILIAL, then blank rows. presente depends on the main operation alone. :0 is the
// origin company.
const QString kSqlDestinos = QStringLiteral(
    "select emp_orig.empparcod as orig_parcod, par_orig.parfan as orig_parfan, dest_parcod, dest_parfan,"
    " opnf1.opnfcod as princ_opnfcod, opnf1.opnfdes as princ_opnfdes, opnf2.opnfcod as alt_opnfcod,"
    " opnf2.opnfdes as alt_opnfdes, opnf3.opnfcod as alt2_opnfcod, opnf3.opnfdes as alt2_opnfdes,"
    " cast(case when dest_matriz = par_orig.parcod then 'FILIAL' when dest_parcod = emp_orig.empmatrizempparcod then"
    " 'MATRIZ' when dest_matriz = emp_orig.empmatrizempparcod then 'FILIAL' else '' end as varchar(6)) as tipo,"
    " cast(case when opnf1.opnfcod is not null then 'S' else 'N' end as varchar(1)) as presente"
    " from emp emp_orig join par par_orig on par_orig.parcod = emp_orig.empparcod"
    " join (select par_dest.parcod as dest_parcod, par_dest.parfan as dest_parfan, empmatrizempparcod as dest_matriz"
    " from emp emp_dest join par par_dest on par_dest.parcod = emp_dest.empparcod) as dest"
    " on par_orig.parcod <> dest_parcod"
    " left join tribtransf on tribtransforigempparcod = par_orig.parcod and tribtransfdestempparcod = dest_parcod"
    " left join opnf opnf1 on opnf1.opnfcod = tribtransfprincopnfcod"
    " left join opnf opnf2 on opnf2.opnfcod = tribtransfalternopnfcod"
    " left join opnf opnf3 on opnf3.opnfcod = tribtransfalter2nopnfcod"
    " where par_orig.parcod = :0 order by par_orig.parcod, tipo desc, dest_parcod");

// The three operation columns, their descriptions and captions.
const char *const kOperacoes[][3] = {{"princ_opnfcod", "princ_opnfdes", "Op. Princ. Cod"},
                                     {"alt_opnfcod", "alt_opnfdes", "Op. Alt. Cod"},
                                     {"alt2_opnfcod", "alt2_opnfdes", "2 Op. Alt. Cod"}};

// i runs from 0 to 2 and picks the main, first alternative or second alternative code.
int operacao(const TDataSet &r, int i)
{
    return r.FieldByName(QLatin1String(kOperacoes[i][0]))->AsInteger();
}

// Virtual key codes for F1 to F12 are consecutive, so F1 plus 6 is F7 and F1 plus 7 is F8.
constexpr quint16 kTeclaF7 = VK_F1 + 6;
constexpr quint16 kTeclaF8 = VK_F1 + 7;

} // namespace

TFormTribEmpTransf::TFormTribEmpTransf(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormTribEmpTransf"));
    SetCaption(QStringLiteral("Tributação de Transferência entre Filiais"));
    resize(1060, 640);
    SetKeyPreview(true);

    PanelTitulo = kv::PainelTituloEm(this, QStringLiteral("TRIBUTAÇÃO DE TRANSFERÊNCIA ENTRE FILIAIS [v15.08.27.01]"));
    ToolBar1 = kv::BarraPadrao(this, {{&tbBuscar, "tbBuscar"}, {nullptr, ""}, {&tbSair, "tbSair"}}, 80, 36);
    tbBuscar->SetCaption(QStringLiteral("&Selecionar"));

    auto *fundo = new TPanel(this);
    fundo->SetName(QStringLiteral("PanelFundo"));
    fundo->SetAlign(alClient);

    QEmp.SetName(QStringLiteral("QEmp"));
    QEmp.SetDatabase(vuzov);
    // Active companies (parsit 'A') by code. tbBuscarClick reuses this same text as the master
    // statement.
    QEmp.SQL.SetText(QStringLiteral("select parcod,parfan,pardes from par join emp on empparcod = parcod where "
                                    "parsit='A' order by parcod"));
    DsEmp.SetDataSet(&QEmp);
    DsEmp.AutoEdit = false;
    QTribTransf.SetName(QStringLiteral("QTribTransf"));
    QTribTransf.SetDatabase(vuzov);
    // The rule rows are held in cached updates. The added fields carry the origin code for
    // writing, the three code and description pairs, and presente. Each code field refuses invalid
    // numbers under its caption.
    QTribTransf.SetCachedUpdates(true);
    QTribTransf.AddField(QStringLiteral("orig_parcod"), ftInteger);
    for (const auto &c : kOperacoes) {
        TField *codigo = QTribTransf.AddField(QLatin1String(c[0]), ftInteger);
        kv::RecusaNumeroInvalido(codigo, QLatin1String(c[2]));
        QTribTransf.AddField(QLatin1String(c[1]), ftString, fkData, 40);
    }
    QTribTransf.AddField(QStringLiteral("presente"), ftString, fkData, 1);
    DsTribTransf.SetDataSet(&QTribTransf);

    GroupBoxEmp = new TGroupBox(fundo);
    GroupBoxEmp->SetName(QStringLiteral("GroupBoxEmp"));
    GroupBoxEmp->SetCaption(QStringLiteral("Empresa de Origem"));
    GroupBoxEmp->SetBounds(8, 6, 1036, 186);
    DBGridEmp = kv::GradeEm(GroupBoxEmp, "DBGridEmp", &DsEmp, 8, 20, 1020, 158,
                            {{"parcod", "Código"}, {"parfan", "Fantasia"}, {"pardes", "Razão"}});
    DBGridEmp->Columns(1)->SetWidth(300);
    DBGridEmp->Columns(2)->SetWidth(400);

    GroupBoxTransf = new TGroupBox(fundo);
    GroupBoxTransf->SetName(QStringLiteral("GroupBoxTransf"));
    GroupBoxTransf->SetCaption(QStringLiteral("Destino - Transferência entre Empresas"));
    GroupBoxTransf->SetBounds(8, 198, 1036, 330);
    DBGridEmpTransf = kv::GradeEm(GroupBoxTransf, "DBGridEmpTransf", &DsTribTransf, 8, 20, 1020, 302,
                                  {{"dest_parcod", "Destino"},
                                   {"dest_parfan", "."},
                                   {"princ_opnfcod", "Op. Princ. Cod"},
                                   {"princ_opnfdes", "Op. Princ. Des."},
                                   {"alt_opnfcod", "Op. Alt. Cod"},
                                   {"alt_opnfdes", "Op. Alt. Des"},
                                   {"alt2_opnfcod", "2 Op. Alt. Cod"},
                                   {"alt2_opnfdes", "2 Op. Alt. Des"},
                                   {"tipo", "Tipo"}});
    DBGridEmpTransf->SetReadOnly(false);
    // The nine widths follow the nine columns in order, so a new column needs a width here. Of all
    // the columns, only the three *_opnfcod columns stay writable.
    const int larguras[] = {60, 150, 100, 150, 90, 150, 100, 150, 60};
    for (int i = 0; i < DBGridEmpTransf->ColumnCount(); ++i) {
        TColumn *c = DBGridEmpTransf->Columns(i);
        c->SetWidth(larguras[i]);
        c->SetReadOnly(!c->FieldName().endsWith(QLatin1String("_opnfcod")));
    }

    kv::EditorRegras::Configuracao cfg;
    cfg.campoMestre = QStringLiteral("parcod");
    cfg.gravaAoPostar = true;
    // Example: with all three codes at 0, presente becomes N and the codes and descriptions are
    // cleared. orig_parcod is left as loaded, and ValoresInclui then gives nothing to insert.
    // Otherwise the origin code is taken from the current company row.
    cfg.AoPostar = [this](TDataSet &r) {
        const bool algumaOperacao = operacao(r, 0) > 0 || operacao(r, 1) > 0 || operacao(r, 2) > 0;
        r.FieldByName(QStringLiteral("presente"))->SetAsString(algumaOperacao ? QStringLiteral("S") : QStringLiteral("N"));
        if (!algumaOperacao) {
            for (const auto &c : kOperacoes) {
                r.FieldByName(QLatin1String(c[0]))->Clear();
                r.FieldByName(QLatin1String(c[1]))->Clear();
            }
            return;
        }
        r.FieldByName(QStringLiteral("orig_parcod"))->SetValue(QEmp.FieldByName(QStringLiteral("parcod"))->Value());
    };
    // Its two values come from ValoresExclui: origin, then destination.
    cfg.sqlExclui = QStringLiteral("delete from tribtransf where tribtransforigempparcod = :0                  and "
                                   "tribtransfdestempparcod =:1 ");
    // Two workstations writing the same pair: the later write stands.
    cfg.sqlInclui = QStringLiteral(
        "insert into tribtransf (   tribtransfcadusuparcod,tribtransfcadhorario,tribtransfacao,   "
        "tribtransforigempparcod,tribtransfdestempparcod    ,tribtransfprincopnfcod,tribtransfalternopnfcod,"
        "tribtransfalter2nopnfcod ) values (:0,:1,:2,:3,:4,:5,:6,:7) on conflict (tribtransforigempparcod, "
        "tribtransfdestempparcod) do update set tribtransfcadusuparcod = excluded.tribtransfcadusuparcod, "
        "tribtransfcadhorario = excluded.tribtransfcadhorario, tribtransfacao = excluded.tribtransfacao, "
        "tribtransfprincopnfcod = excluded.tribtransfprincopnfcod, tribtransfalternopnfcod = "
        "excluded.tribtransfalternopnfcod, tribtransfalter2nopnfcod = excluded.tribtransfalter2nopnfcod");
    cfg.insercaoSubstitui = true;
    cfg.ValoresExclui = [](const TDataSet &r) {
        return QVariantList{r.FieldByName(QStringLiteral("orig_parcod"))->Value(),
                            r.FieldByName(QStringLiteral("dest_parcod"))->Value()};
    };
    // Rows not marked present give no insert. The values follow the insert columns :0 to :7: user,
    // server time, action, origin, destination, then the three operation codes.
    cfg.ValoresInclui = [](const TDataSet &r) -> std::optional<QVariantList> {
        if (r.FieldByName(QStringLiteral("presente"))->AsString() != QLatin1String("S"))
            return std::nullopt;
        return QVariantList{CodigoUsuario,
                            DataHoraServidor(),
                            kAcaoTransferencia,
                            r.FieldByName(QStringLiteral("orig_parcod"))->Value(),
                            r.FieldByName(QStringLiteral("dest_parcod"))->Value(),
                            operacao(r, 0),
                            operacao(r, 1),
                            operacao(r, 2)};
    };
    Editor = std::make_unique<kv::EditorRegras>(QEmp, QTribTransf, std::move(cfg));
    LookupsGrade = std::make_unique<TCriadorLookupGrid>(DBGridEmpTransf);
    // The code columns sit at grid positions 2, 4 and 6. Each is paired with its description field
    // for the lookup to fill. SqlOperacao is called when the lookup runs, so the statement uses
    // whichever origin is current then.
    for (int i = 0; i < 3; ++i)
        LookupsGrade->AdicionarColuna(DBGridEmpTransf->Columns(2 + 2 * i),
                                      [this](QObject *, int, quint8 tipo, QString &sql) { sql = SqlOperacao(tipo); },
                                      {QTribTransf.FieldByName(QLatin1String(kOperacoes[i][1]))});

    OnShow = [this](TObject *s) { FormShow(s); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState shift) { FormKeyDown(s, k, shift); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbSair->OnClick = [this](TObject *s) { tbSairClick(s); };
    DBGridEmpTransf->OnKeyDown = [this](TObject *s, quint16 &k, TShiftState shift) {
        DBGridEmpTransfKeyDown(s, k, shift);
    };
    DBGridEmpTransf->OnDrawColumnCell = [this](TObject *, const QRect &r, int c, TColumn *col, TGridDrawState st) {
        kv::DesenhaCelulaRegra(DBGridEmpTransf, this, r, c, col, st);
    };

    // The companies are listed at once.
    tbBuscarClick(tbBuscar);
}

TFormTribEmpTransf::~TFormTribEmpTransf()
{
    LookupsGrade.reset();
    Editor.reset();
}

QString TFormTribEmpTransf::SqlOperacao(quint8 tipo) const
{
    // The company is an integer of the list, never typed text.
    const QString empresa = QString::number(QEmp.Active() ? QEmp.FieldByName(QStringLiteral("parcod"))->AsInteger() : 0);
    // Only operations linked to that company in eol, with situation 'A', nature 'S' and type 'TF',
    // are offered.
    const QString juncao = QStringLiteral("      join eol on eolopnfcod = opnfcod                  and eolempparcod = ")
                           + empresa
                           + QStringLiteral(" "
                                            "                 and opnfsit = 'A'  "
                                            "                 and opnfnat='S' "
                                            "                 and opnftopnfcod = 'TF' ");
    // Type 1 reads one description by exact code. Any other type searches codes whose text matches
    // the pattern in :0.
    if (tipo == 1)
        return QStringLiteral("Select opnfdes from opnf") + juncao + QStringLiteral("where opnfcod = :0");
    return QStringLiteral("Select opnfcod as Código,opnfdes as Descrição from opnf") + juncao
           + QStringLiteral("where cast(opnfcod as varchar(254)) Like :0 order by opnfcod");
}

void TFormTribEmpTransf::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    IniciaForm(this, nullptr);
    const QString teclas =
        QStringLiteral("F7 -> Repetir Valores Sobrescrevendo | F8 -> Repetir Valores ( somente os não informados)");
    StatusBar1->Panels(0)->SetText(teclas);
    // The panel is widened to the text's pixel width plus 24, so the whole hint fits.
    StatusBar1->Panels(0)->SetWidth(QFontMetrics(StatusBar1->font()).horizontalAdvance(teclas) + 24);
}

void TFormTribEmpTransf::FormClose(TObject *Sender, TCloseAction &Action)
{
    FechaForm(this, nullptr);
    TFormBase::FormClose(Sender, Action);
}

void TFormTribEmpTransf::FormKeyDown(TObject *, quint16 &Key, TShiftState)
{
    TeclaForm(nullptr, Key, nullptr, this);
}

void TFormTribEmpTransf::tbBuscarClick(TObject *)
{
    // The master statement binds nothing. The rule statement gets one value for its :0, the origin
    // company.
    Editor->Pesquisa({QEmp.SQL.Text(), {}}, {kSqlDestinos, {QVariant()}});
}

void TFormTribEmpTransf::tbSairClick(TObject *)
{
    Close();
}

void TFormTribEmpTransf::DBGridEmpTransfKeyDown(TObject *, quint16 &Key, TShiftState)
{
    if (Key != kTeclaF7 && Key != kTeclaF8)
        return;
    const bool sobrescreve = Key == kTeclaF7;
    // Clearing the key keeps the grid from also acting on F7 or F8. Other keys pass through
    // untouched.
    Key = 0;
    Repete(sobrescreve);
}

void TFormTribEmpTransf::Repete(bool sobrescreve)
{
    const TField *selecionado = DBGridEmpTransf->SelectedField();
    int coluna = -1;
    // The selected column's index among the three code fields, matched without regard to case. Any
    // other column leaves -1 and ends the call.
    for (int i = 0; i < 3 && selecionado; ++i)
        if (selecionado->FieldName().compare(QLatin1String(kOperacoes[i][0]), Qt::CaseInsensitive) == 0)
            coluna = i;
    if (coluna < 0 || !QTribTransf.Active() || QTribTransf.IsEmpty())
        return;
    if (Mensagem(QStringLiteral("Tem certeza que deseja repetir os valores dessa empresa para as demais?"), 16) != mrYes)
        return;
    // The row being edited is posted first, so the value repeated is the one just typed.
    Editor->PostaPendente();
    const QString codigo = QLatin1String(kOperacoes[coluna][0]);
    const QString descricao = QLatin1String(kOperacoes[coluna][1]);
    const QVariant valor = QTribTransf.FieldByName(codigo)->Value();
    // An operation the company may not use for transfers is not repeated.
    if (valor.toInt() > 0 && !ExisteRegistro(SqlOperacao(1), valor)) {
        Mensagem(QStringLiteral("Código \"") + QLatin1String(kOperacoes[coluna][2]) + QStringLiteral("\" inexistente!"),
                 4);
        return;
    }
    // The code and its description are repeated together. A code of 0 or empty skips the existence
    // check above and is repeated as it is.
    Editor->Repete({{codigo, valor}, {descricao, QTribTransf.FieldByName(descricao)->Value()}}, sobrescreve, false);
}
