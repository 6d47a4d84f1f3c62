/*
 * Lists the current company's cash movements with cxmvsta 'B' posted within the chosen dates,
 * optionally of one register, and reverses the rows marked in the grid. tbSelecionarClick builds
 * and opens QueryCxmv, and makes the mark column editable and Gravar enabled only when rows come
 * back. TGridCustomizado handles the mark column, and clicking its title marks every row.
 * tbGravarClick filters the grid to the marked rows and collects their codes through Marcados.
 * After confirmation it passes them to kv::EstornaLancamentos and reports the count and the
 * refusals. Every exit path turns the filter off again.
 */
#include "finance/cash/TFormEstornoCaixa.h"

#include "core/ComponentesDiversos.h"
#include "core/EstadoBotoes.h"
#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorSQL.h"
#include "core/TGridCustomizado.h"
#include "core/ValidarCampo.h"
#include "finance/cash/EstornoCaixa.h"
#include "platform/db/TField.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "registers/RotinasCadastros.h"

#include <QDate>

TFormEstornoCaixa *FormEstornoCaixa = nullptr;

TFormEstornoCaixa::TFormEstornoCaixa(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormEstornoCaixa"));
    SetCaption(QStringLiteral("Estorno de Caixa"));
    SetKeyPreview(true);
    resize(900, 560);

    PanelTitulo = kv::PainelTituloEm(this, QStringLiteral("ESTORNO DE CAIXA"));
    ToolBar1 = kv::BarraPadrao(this, {}, 72, 36);
    tbSelecionar = new TToolButton(ToolBar1, QStringLiteral("tbSelecionar"), QStringLiteral("&Selecionar"));
    tbGravar = kv::BotaoPadrao(ToolBar1, "tbGravar");
    tbGravar->SetCaption(QStringLiteral("&Gravar"));
    tbAjuda = kv::BotaoPadrao(ToolBar1, "tbAjuda");
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");
    tbGravar->SetEnabled(false);

    GroupBoxFiltros = new TGroupBox(this, QStringLiteral("Filtros"));
    GroupBoxFiltros->SetName(QStringLiteral("GroupBoxFiltros"));
    GroupBoxFiltros->SetAlign(alTop);
    GroupBoxFiltros->SetHeight(70);
    kv::RotuloEm(GroupBoxFiltros, "Dt.Lançamento", 8, 18);
    DTPLanc1 = kv::DataEm(GroupBoxFiltros, "DTPLanc1", 8, 36);
    DTPLanc2 = kv::DataEm(GroupBoxFiltros, "DTPLanc2", 126, 36);
    kv::CodigoBusca caixa = kv::CodigoComLookup(
        GroupBoxFiltros, "EditCxCod", "Caixa", 270, 18,
        ProvedorSQL(QStringLiteral("select cxdes from cx where cxcod=:0"),
                    QStringLiteral("select cxcod,cxdes from cx where cxdes like :0 order by cxdes")));
    EditCxCod = caixa.codigo;
    EditCxDes = caixa.descricao;
    EditCxDes->SetName(QStringLiteral("EditCxDes"));
    bbCx = caixa.botao;
    bbCx->SetName(QStringLiteral("bbCx"));
    bbCx->SetHint(QStringLiteral("Listagem de Caixas"));

    QueryCxmv.SetName(QStringLiteral("QueryCxmv"));
    QueryCxmv.SetDatabase(vuzov);
    // The marks live only on the screen: nothing is written back.
    QueryCxmv.SetCachedUpdates(true);
    // Accepts only rows marked "X"; the filter applies only while filtraMarcados(true) has it
    // switched on.
    QueryCxmv.OnFilterRecord = [](TDataSet *ds, bool &aceita) {
        aceita = ds->FieldByName(QStringLiteral("check"))->AsString() == QLatin1String("X");
    };
    // Abort cancels any insert, so the grid never gains a blank row, for example when moving down
    // past the last row.
    QueryCxmv.BeforeInsert = [](TDataSet *) { Abort(); };
    DsCxmv.SetDataSet(&QueryCxmv);
    DBGrid1 = kv::GradeEm(this, "DBGrid1", &DsCxmv, 0, 0, 0, 0,
                          {{"check", " "},
                           {"cxmvdlanc", "Dt.Emissão"},
                           {"cxmvcod", "Cód.Lanç"},
                           {"historico", "Histórico"},
                           {"cxmvv", "Valor"},
                           {"tipo", "Tipo"},
                           {"cxcod", "ID.Caixa"},
                           {"cxdes", "Caixa"}});
    DBGrid1->SetAlign(alClient);
    // Starting at 1 leaves column 0, the mark, as the only editable column.
    for (int i = 1; i < DBGrid1->ColumnCount(); ++i)
        DBGrid1->Columns(i)->SetReadOnly(true);
    m_marcas = std::make_unique<TGridCustomizado>(DBGrid1);
    DBGrid1->OnTitleClick = [this](TColumn *c) { tituloClicado(c); };

    tbSelecionar->OnClick = [this](TObject *s) { tbSelecionarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbAjuda->OnClick = [this](TObject *) { ::Application().HelpContext(0); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    OnShow = [this](TObject *s) { FormShow(s); };
}

TFormEstornoCaixa::~TFormEstornoCaixa()
{
    if (FormEstornoCaixa == this)
        FormEstornoCaixa = nullptr;
}

void TFormEstornoCaixa::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    IniciaForm(this, nullptr);
    const QDate hoje = DataHoraServidor().date();
    DTPLanc1->SetDate(hoje);
    DTPLanc2->SetDate(hoje);
}

void TFormEstornoCaixa::tbSelecionarClick(TObject *)
{
    // :0 and :1 are the posting dates compared as whole days, and :2 is the company; the register
    // code, when given, is added as :3.
    QVariantList valores{DTPLanc1->Date(), DTPLanc2->Date(), CodigoEmpresa};
    QStringList linhas{
        QStringLiteral("select cast('' as char(1)) as check,cxmvcod,cast(cxmvdlanc as date) as cxmvdlanc,"),
        QStringLiteral("cast(trim(coalesce(tcxmvdes,'')||' '||coalesce(cxmvnumdoc,'')) as varchar(60)) as historico,"
                       "cxmvv,"),
        // Signed as the closing and the balances sign it: a movement
        // without a management account by its own direction.
        QStringLiteral("case when f_cxmv_sinal(conta_tipo,cxmvtipo) > 0 then cast('C' as char(1)) else "
                       "cast('D' as char(1)) end as tipo,"),
        QStringLiteral("cxmvcxcod as cxcod,cxdes"),
        QStringLiteral("from cxmv"),
        // Every movement in effect is money the user may have to give
        // back: one without an account (or whose type or register row is
        // gone) is listed too.
        QStringLiteral("left join tcxmv on tcxmvcod=cxmvtcxmvcod"),
        QStringLiteral("left join conta on cxmv_conta_id=conta_id"),
        QStringLiteral("left join cx on cxmvcxcod=cxcod"),
        QStringLiteral("where cxmvsta='B' and cast(cxmvdlanc as date) between :0 and :1"),
        QStringLiteral("and cxmvempparcod=:2")};
    // A register typed that is no whole number is refused, its field
    // focused, never taken as "any register": the list stays as it was.
    int caixa = 0;
    try {
        caixa = kv::InteiroDoControle(EditCxCod, QStringLiteral("Caixa")).value_or(0);
    } catch (const TExcecaoEdit &e) {
        TratarExcecaoEdit(e);
        return;
    }
    // Only no code (or 0) means every register: a negative one names none.
    if (caixa != 0) {
        linhas << QStringLiteral("and cxmvcxcod=:3");
        // The code is appended as the fourth value, so it binds to :3.
        valores << caixa;
    }
    linhas << QStringLiteral("order by cast(cxmvdlanc as date)");
    kv::AbreComValores(QueryCxmv, linhas.join(QLatin1Char('\n')), valores);
    // The display formats are set after each open, because every open recreates the fields.
    QueryCxmv.FieldByName(QStringLiteral("cxmvv"))->SetDisplayFormat(QStringLiteral("#,##0.00"));
    QueryCxmv.FieldByName(QStringLiteral("cxmvdlanc"))->SetDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    m_marcas->DefinirColunaMarcacao(DBGrid1->Columns(0));
    const bool linhasListadas = !QueryCxmv.IsEmpty();
    // The mark is written only on a list with rows.
    DBGrid1->SetReadOnly(!linhasListadas);
    // The mark column is shown white when it can be edited and in the info color when the list is
    // empty.
    DBGrid1->Columns(0)->SetColor(linhasListadas ? clWhite : clInfoBk);
    tbGravar->SetEnabled(linhasListadas);
}

QList<int> TFormEstornoCaixa::Marcados()
{
    QList<int> codigos;
    if (!QueryCxmv.Active())
        return codigos;
    // The two fields are looked up once, outside the row loop.
    const TField *marca = QueryCxmv.FieldByName(QStringLiteral("check"));
    const TField *codigo = QueryCxmv.FieldByName(QStringLiteral("cxmvcod"));
    // Rows are read by position from 1 to RecordCount, and the mark is compared to "X" exactly.
    for (int r = 1; r <= QueryCxmv.RecordCount(); ++r)
        if (QueryCxmv.ValueAt(r, marca).toString() == QLatin1String("X"))
            codigos << QueryCxmv.ValueAt(r, codigo).toInt();
    return codigos;
}

void TFormEstornoCaixa::filtraMarcados(bool filtrar)
{
    if (QueryCxmv.Active())
        QueryCxmv.SetFiltered(filtrar);
}

void TFormEstornoCaixa::tbGravarClick(TObject *)
{
    // The filter is switched on first, so the grid shows only the rows about to be reversed while
    // the question is open; each return below switches it off again.
    filtraMarcados(true);
    const QList<int> marcados = Marcados();
    if (marcados.isEmpty()) {
        Mensagem(QStringLiteral("Nenhum título marcado para estornar."), 8);
        filtraMarcados(false);
        return;
    }
    if (Mensagem(QStringLiteral("Tem certeza que deseja estornar?"), 16) != 6) {
        filtraMarcados(false);
        return;
    }
    QStringList recusas;
    // Returns the count reversed and fills recusas with a text per refused movement. For example,
    // with 3 reversed and two refusals, the summary shows 3 and then the two texts, one per line.
    const int estornados = kv::EstornaLancamentos(this, marcados, recusas);
    QString resumo = QStringLiteral("Número de lançamentos estornados: ") + QString::number(estornados);
    if (!recusas.isEmpty())
        resumo += QStringLiteral("\r\nNão estornados:\r\n") + recusas.join(QStringLiteral("\r\n"));
    Mensagem(resumo, 8);
    // The list is not reopened here, so reversed rows stay on screen until Selecionar is used
    // again.
    filtraMarcados(false);
}

void TFormEstornoCaixa::tituloClicado(TColumn *coluna)
{
    // A click on the mark column's title marks every row behind a wait indicator; any other column
    // bound to a field opens a search on that column.
    if (coluna && coluna->Index() == 0) {
        Aguarde(2);
        m_marcas->MarcarTodos(coluna);
        FechaAguarde();
        return;
    }
    if (coluna && coluna->Field())
        LocalizaNaColuna(coluna, QStringLiteral("Busca de Documentos"), coluna->Title()->Caption(),
                         QStringLiteral("Documento não encontrado."));
}
