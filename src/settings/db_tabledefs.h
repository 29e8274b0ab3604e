// The one place that knows the settings tables: their columns with SQL types,
// the structure steps that bring an older file up to date, and the creation of
// the tables of a fresh file. Shared by the main program and the migration.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace hnx {

class TDBSQLiteConnection;

struct TColumnDef {
  std::string Name;
  std::string SqlType;  // as written into CREATE TABLE, default clause included
};

struct TAddedColumn {
  std::string Name;
  std::string SqlType;
  std::string Fill;  // value given to the rows that exist when the column is added
};

struct TUpgradeStep {
  int Step = 0;  // 1000, 2000, ...
  // A step adds its columns when ProbeColumn is missing; a step without
  // columns creates the whole table when it is missing.
  std::string ProbeColumn;
  std::vector<TAddedColumn> Columns;
};

enum TCurrentCheck {
  ccAlways,   // counts as current
  ccVersion,  // structure version equals CurrentVersion
  ccExists,   // the table exists
};

struct TTableDef {
  std::string Name;           // lower case: the name in "sequenznummern" and in SQL
  std::string MigrationName;  // as the migration writes it in CREATE TABLE ("ColumnMappings")
  std::string IdField;        // "MainID", "mainid"
  bool IsChild = false;       // columns start with MainID and RefID
  bool MigrationCreates = false;
  // Columns of the first structure, in table order, the ID (and RefID) included.
  std::vector<TColumnDef> Columns;
  std::vector<TUpgradeStep> Steps;
  TCurrentCheck Check = ccAlways;
  int CurrentVersion = 0;
  // Tables whose checks and steps run right after this table's own.
  std::vector<std::string> Children;
};

// Every settings table, parents before their children.
const std::vector<TTableDef>& TableDefs();
// nullptr for an unknown name (ignoring case).
const TTableDef* FindTableDef(const std::string& name);
// Columns of the current structure: the first columns, then those the steps add.
std::vector<TColumnDef> CurrentColumns(const TTableDef& def);

// "Create table keyvaluelist(mainid int,ParentID int,...)" for the tables the
// main program creates itself.
std::string CreateTableStatement(const TTableDef& def);
// The script with which the migration creates a table and its children:
// "create table machines( \r\nMainID int,\r\n..." (children appended).
std::string MigrationCreateScript(const TTableDef& def);

// Creates the tables of a fresh file as the migration does: the sequence table,
// then machines, fontsettings, crimpcontacts and convertschemes (with
// columnmappings and prtoptions) at structure 1000, each only when missing,
// all in one transaction. onScript receives each table's script before it
// runs (the migration saves it). Raises when anything fails; nothing is left.
void PrepareTables(TDBSQLiteConnection& connection,
                   const std::function<void(const std::string& table, const std::string& script)>&
                       onScript = nullptr);

// Rows without a value in a column that a structure step added (rows copied
// into a table that had the column already) get the step's fill value, as the
// step gives the rows that exist when it runs. Tables and children alike;
// columns that do not exist yet are left to their step.
void FillAddedColumns(TDBSQLiteConnection& connection, const std::string& table);

// The start-up check of one table (with its children): current or not.
bool IsTableCurrent(TDBSQLiteConnection& connection, const std::string& table);
// Applies the missing structure steps of one table and then of its children;
// a table without steps must exist ("... Nicht implementiert!!!!" otherwise).
void CreateSQLTable(TDBSQLiteConnection& connection, const std::string& table);

// Step 4 of the start-up check: machines, keyvaluelist, convertschemes,
// fontsettings; false at the first outdated one.
bool DatabaseStructureIsCurrent(TDBSQLiteConnection& connection);
// The upgrade of all tables in their fixed order inside one transaction;
// rolled back and re-raised on any failure.
void UpgradeDatabaseStructure(TDBSQLiteConnection& connection);

}  // namespace hnx
