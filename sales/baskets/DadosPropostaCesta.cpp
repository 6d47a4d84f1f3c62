/*
 * Copies a basket proposal out of two open datasets into one PropostaCesta value. Header fields
 * are read by column name, and text fields are trimmed. Each row of the item dataset becomes one
 * ItemProposta, appended in the dataset's order.
 */
#include "sales/baskets/DadosPropostaCesta.h"

#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"

namespace kv {

// Only the header is read in place. The item dataset is walked from its first row, so its cursor
// ends past the last row. An inactive item dataset yields a proposal with no items.
PropostaCesta LePropostaCesta(const TDataSet &cabecalho, TDataSet &itens)
{
    // The three readers differ only in conversion: trimmed text, integer or Decimal of the
    // header's current row.
    const auto texto = [&](const char *c) { return cabecalho.FieldByName(QString::fromLatin1(c))->AsString().trimmed(); };
    const auto inteiro = [&](const char *c) { return cabecalho.FieldByName(QString::fromLatin1(c))->AsInteger(); };
    const auto valor = [&](const char *c) { return cabecalho.FieldByName(QString::fromLatin1(c))->AsDecimal(); };
    PropostaCesta p;
    p.cod = inteiro("cbpropcod");
    p.sta = texto("cbpropsta");
    p.des = texto("cbpropdes");
    p.lpcod = inteiro("cbproplpcod");
    p.cadcli = texto("cbpropcadcli");
    p.cliparcod = inteiro("cbpropcliparcod");
    p.clinome = texto("cbpropclinome");
    p.clicnpj = texto("cbpropclicnpj");
    p.cliuf = texto("cbpropcliuf");
    p.climuncod = inteiro("cbpropclimuncod");
    p.cliemail = texto("cbpropecliemail");
    p.clifone = texto("cbpropclifone");
    p.clicontato = texto("cbpropclicontato");
    p.plpgcod = inteiro("cbpropplpgcod");
    p.tccod = inteiro("cbproptccod");
    p.cadpro = texto("cbpropcadpro");
    p.cbprocod = inteiro("cbpropcbprocod");
    p.vl = valor("cbpropvl");
    p.percdesc = valor("cbproppercdesc");
    p.vlven = valor("cbpropvlven");
    // The programmed date is read directly as a date, since none of the three readers converts to
    // one.
    p.dtprog = cabecalho.FieldByName(QStringLiteral("cbpropdtprog"))->AsDate();
    if (itens.Active())
        for (itens.First(); !itens.Eof(); itens.Next()) {
            ItemProposta i;
            i.produto = itens.FieldByName(QStringLiteral("cbpropiprocod"))->AsInteger();
            // The description comes untrimmed from the joined product column, unlike the header's
            // texts.
            i.descricao = itens.FieldByName(QStringLiteral("prodes"))->AsString();
            i.vl = itens.FieldByName(QStringLiteral("cbpropivl"))->AsDecimal();
            i.qtde = itens.FieldByName(QStringLiteral("cbpropiqtde"))->AsDecimal();
            i.percdesc = itens.FieldByName(QStringLiteral("cbpropipercdesc"))->AsDecimal();
            i.vlven = itens.FieldByName(QStringLiteral("cbpropivlven"))->AsDecimal();
            // Available stock is read as an integer, whereas quantities and values are Decimals.
            i.estdisp = itens.FieldByName(QStringLiteral("estqtdedisp"))->AsInteger();
            p.itens << i;
        }
    return p;
}

} // namespace kv
