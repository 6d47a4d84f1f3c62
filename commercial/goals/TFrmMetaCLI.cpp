/*
 * Builds the customer goals screen on the shared goal-list form, given the customer list
 * definition and true. The constructor adds a parameters box on top with three code, lookup button
 * and description filters for promoter, seller and locality, made from one table of statements and
 * member pointers. The select button then runs tb_selecionarClick, which reads the filled filters,
 * makes the statement and its parameter values, and hands both to AbreLista.
 */
#include "commercial/goals/TFrmMetaCLI.h"

#include "core/Mensagem.h"
#include "core/RotinasNumero.h"
#include "core/TCriadorLookup.h"
#include "core/TCriadorSQL.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

TFrmMetaCLI *FrmMetaCLI = nullptr;

TFrmMetaCLI::TFrmMetaCLI(QWidget *parent) : kv::FormListaMetas(kv::ListaMetasClientes(), true, parent)
{
    resize(980, 600);
    GroupBoxParametros = new TGroupBox(this, QStringLiteral("Parâmetros"));
    GroupBoxParametros->SetName(QStringLiteral("GroupBoxParametros"));
    GroupBoxParametros->SetHeight(70);
    GroupBoxParametros->SetAlign(alTop);
    // Each row gives the edit's name, its caption, the statement that finds the description of a
    // typed code, the one that searches by name, and pointers to the members that receive the
    // three created controls.
    const struct {
        const char *nome, *rotulo, *porCodigo, *busca;
        TEdit *TFrmMetaCLI::*codigo;
        TBitBtn *TFrmMetaCLI::*botao;
        TEdit *TFrmMetaCLI::*descricao;
    } filtros[] = {
        {"EditProm", "Promotor",
         "select pardes from prom join par on promparcod=parcod and parsit='A' where parcod=:0",
         "select parcod,pardes from prom join par on promparcod=parcod and parsit='A' where pardes like :0 order by "
         "pardes",
         &TFrmMetaCLI::EditProm, &TFrmMetaCLI::bbProm, &TFrmMetaCLI::EditPromDes},
        {"EditRCA", "RCA", "select pardes from rca join par on rcaparcod=:0 and rcaparcod=parcod and parsit='A'",
         "select rcaparcod as Codigo,pardes as RCA from rca join par on pardes like :0 and rcaparcod=parcod and "
         "parsit='A' order by pardes",
         &TFrmMetaCLI::EditRCA, &TFrmMetaCLI::bbRCA, &TFrmMetaCLI::EditRCADes},
        {"EditLoc", "Localidade", "select locdes from loc where loccod=:0",
         "select loccod as Codigo,locdes as Localidade from loc where locdes like :0 order by locdes",
         &TFrmMetaCLI::EditLoc, &TFrmMetaCLI::bbLoc, &TFrmMetaCLI::EditLocDes},
    };
    // Left edge of the current filter; each one takes 316 pixels, so the three start at 8, 324 and
    // 640.
    int x = 8;
    for (const auto &f : filtros) {
        const kv::CodigoBusca c = kv::CodigoComLookup(
            GroupBoxParametros, f.nome, f.rotulo, x, 16,
            ProvedorSQL(QString::fromUtf8(f.porCodigo), QString::fromUtf8(f.busca)));
        c.codigo->setMaxLength(8);
        c.descricao->SetWidth(200);
        // Storing through the member pointers fills EditProm, bbProm and EditPromDes, then the RCA
        // and locality fields, in table order.
        this->*f.codigo = c.codigo;
        this->*f.botao = c.botao;
        this->*f.descricao = c.descricao;
        x += 316;
    }
    // The base form's select button now runs this form's filter handler.
    tb_selecionar->OnClick = [this](TObject *s) { tb_selecionarClick(s); };
}

TFrmMetaCLI::~TFrmMetaCLI()
{
    // The global is cleared only when it points at this instance, so deleting another instance
    // leaves it set.
    if (FrmMetaCLI == this)
        FrmMetaCLI = nullptr;
}

void TFrmMetaCLI::tb_selecionarClick(TObject *)
{
    // The same list is used in the select and the group by, so grouping by every selected column
    // yields each distinct row once despite the left joins.
    const QString colunas = QStringLiteral("cliparcod,pardes,mc_valor,mc_mix,mc_bonus_valor,mc_bonus_mix");
    // "where 1=1" lets every filter append " and ..." without checking whether it is the first
    // condition.
    QString sql = QStringLiteral("select ") + colunas
                  + QStringLiteral(" from cli join par on cliparcod=parcod left join meta_cliente on "
                                   "cliparcod=mc_cliparcod left join prom on clipromparcod=promparcod where 1=1 ");
    QVariantList valores;
    const struct {
        TEdit *codigo;
        const char *coluna;
        const char *rotulo;
    } filtros[] = {{EditRCA, "clircaparcod", "RCA"}, {EditLoc, "cliloccod", "Localidade"},
                   {EditProm, "clipromparcod", "Promotor"}};
    // Example: EditRCA holding "10" and the others blank appends " and clircaparcod=" and the
    // parameter text for 10; with every filter blank, no condition is added.
    for (const auto &f : filtros) {
        const QString texto = f.codigo->Text().trimmed();
        if (texto.isEmpty())
            continue;
        bool numero = false;
        const int codigo = texto.toInt(&numero);
        // A non-numeric code stops the selection with a message naming the field and puts the
        // focus back on it, so nothing is queried.
        if (!numero) {
            Mensagem(ValorInvalidoCampo(QString::fromUtf8(f.rotulo)), 4);
            f.codigo->SetFocus();
            return;
        }
        sql += QStringLiteral(" and ") + QLatin1String(f.coluna) + QLatin1Char('=');
        // The code goes into the statement through kv::ParametroSQL together with valores, and
        // AbreLista receives that list along with the statement.
        sql += kv::ParametroSQL(valores, codigo) + QLatin1Char(' ');
    }
    // Rows come ordered by customer name, then code.
    sql += QStringLiteral("group by ") + colunas + QStringLiteral(" order by pardes,cliparcod");
    AbreLista(sql, valores);
}
