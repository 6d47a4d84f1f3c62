#pragma once
// The rules of the electronic service invoice that depend on no database or
// component: which PIS/COFINS group a CST takes, the additional information
// made of the observation, and whether a carrier counts.

#include <QString>

// "Aliq" for the CSTs 01, 02, 50, 73, 98 and 99; "Qtde" for 03; "NT" for 04
// to 09; empty for any other.
QString GrupoPISCOFINSServico(const QString &cst);
// The observation wrapped at 55 characters (line breaks as blanks, blank
// lines kept), its first 9 lines trimmed and run together; nothing for an
// empty observation, "." or "0".
QString InformacaoComplementarServico(const QString &observacao);
// A carrier is given when its tax number, trimmed, is longer than 10
// characters ("0" stands for none).
bool TransportadoraInformada(const QString &cnpjcpf);
// The rows the NF-e of service invoices is built from, one per item, with
// the columns under the names the builder reads them by (cNF, natOp,
// indPag, ..., emi_*, dest_*, transp_*, vei_*, issqn_*, pis_*, cofins_*,
// obs) and the kind and description of its collection type (pag_tctipo,
// pag_tcdes), for the service invoice `servico` of the company, ordered by number
// and service. Only operations with status 'C' or 'GC' that are not
// adjustments ('AJ') give rows. The PIS/COFINS bases, rates, quantities and
// values per quantity come whatever the CST: the builder keeps those of the
// CST's group (GrupoPISCOFINSServico) and zero for the others.
QString SelecaoNotaServico(int servico, int empresa);
